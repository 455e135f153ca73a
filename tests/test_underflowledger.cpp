// The sound output's ledger of the server's underflows: which of them came
// while a cue still had sound to play, told from the places the server
// reports, whatever order its answers come in.
#include "sound/underflowledger.h"

#include <QTest>

namespace {

// Runs the events of `script` on a ledger: "f N" a flush before a cue of N
// bytes of sound (0 for a stop), "w N" N bytes written, "a" a timing update
// asked for, "n" one that could not be asked for, "r N" its answer with the
// server's write index N ("r -" without one), "u N" an underflow at N.
UnderflowLedger::Counts run(const QString &script) {
    UnderflowLedger ledger;
    for (const QString &event : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = event.trimmed().split(QLatin1Char(' '));
        const QString &what = parts.at(0);
        const QString argument = parts.value(1);
        if (what == QLatin1String("f"))
            ledger.flushed(argument.toLongLong());
        else if (what == QLatin1String("w"))
            ledger.wrote(argument.toLongLong());
        else if (what == QLatin1String("a"))
            ledger.startAsked();
        else if (what == QLatin1String("n"))
            ledger.startNotAsked();
        else if (what == QLatin1String("r"))
            ledger.startAnswered(argument == QLatin1String("-")
                                     ? std::nullopt
                                     : std::optional<int64_t>(argument.toLongLong()));
        else if (what == QLatin1String("u"))
            ledger.underflowed(argument.toLongLong());
        else
            qFatal("unknown event %s", qPrintable(event));
    }
    return ledger.counts();
}

// A cue of 1000 bytes of sound and 100 of silence, written at once and placed.
const QString firstCue = QStringLiteral("f 1000, w 1100, a, r 1100,");

} // namespace

class TestUnderflowLedger : public QObject {
    Q_OBJECT

private slots:
    void underflowsAreToldApart_data();
    void underflowsAreToldApart();
    void countsOutliveTheStream();
};

void TestUnderflowLedger::underflowsAreToldApart_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("duringCue");
    QTest::addColumn<int>("afterCue");

    QTest::addRow("at the end of the silence") << firstCue + "u 1100" << 0 << 1;
    // PipeWire plays whole periods: it runs out where less than one is left.
    QTest::addRow("in the silence") << firstCue + "u 1050" << 0 << 1;
    QTest::addRow("in the sound") << firstCue + "u 400" << 1 << 0;
    QTest::addRow("at the last sample of the sound") << firstCue + "u 999" << 1 << 0;
    QTest::addRow("at the start of the silence") << firstCue + "u 1000" << 0 << 1;
    QTest::addRow("before any cue") << QStringLiteral("u 0") << 0 << 1;
    QTest::addRow("no place given") << firstCue + "u -1" << 1 << 0;
    // Cut off at 300, the next cue's span starts there: the server looked for
    // it between the flush and its samples, and it starts whole a moment later.
    QTest::addRow("between a cut-off and the next cue")
        << firstCue + "f 800, w 900, a, u 300, r 1200" << 0 << 1;
    QTest::addRow("in the sound of the cue after a cut-off")
        << firstCue + "f 800, w 900, a, r 1200, u 700" << 1 << 0;
    QTest::addRow("at the end of the cue after a cut-off")
        << firstCue + "f 800, w 900, a, r 1200, u 1200" << 0 << 1;
    // The server started its indexes again at the flush: the first cue's end,
    // reported before the second cue's start was known, lies in the second's
    // sound by its number, yet it belongs to the first.
    QTest::addRow("end of a cue reported as the next one starts at 0")
        << firstCue + "f 2000, w 2100, a, u 1100, r 2100" << 0 << 1;
    QTest::addRow("in the sound of a cue that starts at 0 again")
        << firstCue + "f 2000, w 2100, a, r 2100, u 1100" << 1 << 0;
    QTest::addRow("where a stop flushed") << firstCue + "f 0, a, u 500, r 500" << 0 << 1;
    // A cue longer than the buffer goes in pieces; running out between them is a gap.
    QTest::addRow("between the pieces of a long cue")
        << QStringLiteral("f 3000, w 1000, a, r 1000, u 1000, w 1000, w 1100, u 3100") << 1 << 1;
    QTest::addRow("answer without a write index")
        << QStringLiteral("f 1000, w 1100, a, r -, u 400") << 1 << 0;
    QTest::addRow("start not asked for") << QStringLiteral("f 1000, w 1100, n, u 1100") << 1 << 0;
    // A cue cut off before its start was learnt leaves a span of unknown
    // bounds: what happened after the last known span's sound may be in it.
    QTest::addRow("after a span whose start never came")
        << firstCue + "f 800, w 900, a, f 600, w 700, a, r 1600, r 1000, u 200" << 1 << 0;
    QTest::addRow("in the newest span after one whose start never came")
        << firstCue + "f 800, w 900, a, f 600, w 700, a, r 1600, r 1000, u 800" << 1 << 0;
    QTest::addRow("at the end of the newest span after one whose start never came")
        << firstCue + "f 800, w 900, a, f 600, w 700, a, r 1600, r 1000, u 1000" << 0 << 1;
}

void TestUnderflowLedger::underflowsAreToldApart() {
    QFETCH(QString, script);
    QFETCH(int, duringCue);
    QFETCH(int, afterCue);
    const UnderflowLedger::Counts counts = run(script);
    QCOMPARE(counts.duringCue, uint64_t(duringCue));
    QCOMPARE(counts.afterCue, uint64_t(afterCue));
}

void TestUnderflowLedger::countsOutliveTheStream() {
    // An underflow awaiting its span when the stream is lost is not counted;
    // those counted stay, and the new stream's spans start afresh.
    UnderflowLedger ledger;
    ledger.flushed(1000);
    ledger.wrote(1100);
    ledger.startAsked();
    ledger.startAnswered(1100);
    ledger.underflowed(400);
    ledger.flushed(1000);
    ledger.wrote(1100);
    ledger.startAsked();
    ledger.underflowed(1100);
    ledger.reset();
    QCOMPARE(ledger.counts().duringCue, uint64_t(1));
    QCOMPARE(ledger.counts().afterCue, uint64_t(0));
    ledger.startAnswered(2200); // the lost stream's answer, had it come: nothing to place
    ledger.flushed(1000);
    ledger.wrote(1100);
    ledger.startAsked();
    ledger.startAnswered(1100);
    ledger.underflowed(1100);
    QCOMPARE(ledger.counts().duringCue, uint64_t(1));
    QCOMPARE(ledger.counts().afterCue, uint64_t(1));
}

QTEST_APPLESS_MAIN(TestUnderflowLedger)
#include "test_underflowledger.moc"
