/*
 * Looks cues up by purpose in a table compiled in from cuetable.inc, and turns their file paths
 * into the backslashed names players take.
 */
#include "cues.h"

namespace cues {
namespace {

constexpr Cue kTable[] = {
#include "cuetable.inc"
};

QString nameOf(const QString &file) {
    // Keeps a purpose missing from the table from becoming a lone backslash.
    if (file.isEmpty())
        return {};
    QString name = QLatin1Char('\\') + file;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return name;
}

} // namespace

std::span<const Cue> table() {
    return kTable;
}

QStringList names() {
    QStringList names;
    for (const Cue &cue : kTable)
        names.append(nameOf(QString::fromLatin1(cue.file)));
    return names;
}

QString fileFor(const QString &purpose) {
    // Scans in table order, so the first of two equal purposes wins.
    for (const Cue &cue : kTable)
        if (purpose == QLatin1String(cue.purpose))
            return QString::fromLatin1(cue.file);
    return {};
}

QString rightAnswer() {
    return nameOf(fileFor(QStringLiteral("right-answer")));
}

QString wrongAnswer() {
    return nameOf(fileFor(QStringLiteral("wrong-answer")));
}

QString number(int n) {
    return nameOf(fileFor(QStringLiteral("number-%1").arg(n)));
}

} // namespace cues
