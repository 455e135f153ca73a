/*
 * Checks the conversions between text and double: numericValue() reads a number from the front of
 * a text, numberText() and plainDecimal() write one as text. The slots come in pairs: the one
 * ending in _data() fills a table, and Qt Test then runs its partner once for each row, which
 * fetches the columns by name. A column's name and type must therefore agree in both slots. Rows
 * share no state, so one can be added or run alone.
 */
#include "numeric.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestNumeric : public QObject {
    Q_OBJECT
private slots:
    void numericValue_data();
    void numericValue();
    void overflow_data();
    void overflow();
    void numberText_data();
    void numberText();
    void plainDecimal_data();
    void plainDecimal();
};

void TestNumeric::numericValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::addRow("empty") << "" << 0.0;
    QTest::addRow("only blanks") << " \t\n " << 0.0;
    QTest::addRow("plain") << "7" << 7.0;
    QTest::addRow("two digits") << "56" << 56.0;
    QTest::addRow("leading zeros") << "007" << 7.0;
    // Blanks are dropped wherever they stand, not just at the ends, so "1 2" is twelve and not
    // one. Space, tab and line feed count as blanks; the carriage return below ends the number
    // instead.
    QTest::addRow("blank inside digits") << "1 2" << 12.0;
    QTest::addRow("tab and line feed inside") << "1\t2\n3" << 123.0;
    QTest::addRow("blanks around") << "  42  " << 42.0;
    QTest::addRow("carriage return is not skipped") << "1\r2" << 1.0;
    QTest::addRow("letters") << "abc" << 0.0;
    QTest::addRow("digit then letter") << "7x" << 7.0;
    QTest::addRow("letter then digit") << "x7" << 0.0;
    QTest::addRow("minus") << "-3" << -3.0;
    QTest::addRow("plus") << "+5" << 5.0;
    QTest::addRow("sign then blank") << "- 5" << -5.0;
    QTest::addRow("sign alone") << "-" << 0.0;
    // After one sign a digit or point must follow; a second sign leaves no number at all, which
    // reads as 0 and not as an error.
    QTest::addRow("two signs") << "--5" << 0.0;
    QTest::addRow("decimal point") << "2.5" << 2.5;
    QTest::addRow("leading point") << ".5" << 0.5;
    QTest::addRow("trailing point") << "5." << 5.0;
    QTest::addRow("point alone") << "." << 0.0;
    QTest::addRow("second point ends the number") << "1.2.3" << 1.2;
    QTest::addRow("exponent") << "1e3" << 1000.0;
    QTest::addRow("capital exponent") << "2E2" << 200.0;
    QTest::addRow("negative exponent") << "25e-1" << 2.5;
    QTest::addRow("signed exponent") << "1e+2" << 100.0;
    // An "e" counts only when digits follow it. Without them the number ends before it, so "4e"
    // and "4e-" both keep their 4.
    QTest::addRow("exponent without digits") << "4e" << 4.0;
    QTest::addRow("exponent sign without digits") << "4e-" << 4.0;
    QTest::addRow("exponent with blanks") << "1 e 2" << 100.0;
    QTest::addRow("fraction and exponent") << "1.5e1x" << 15.0;
    QTest::addRow("exponent alone") << "e5" << 0.0;
    QTest::addRow("arabic-indic digit") << QString::fromUtf16(u"٣") << 3.0;
    QTest::addRow("arabic-indic number") << QString::fromUtf16(u"٤٥") << 45.0;
    QTest::addRow("arabic-indic zero and nine") << QString::fromUtf16(u"٩٠") << 90.0;
    QTest::addRow("persian digits") << QString::fromUtf16(u"۱۲") << 12.0;
    QTest::addRow("persian four, five, six") << QString::fromUtf16(u"۴۵۶") << 456.0;
    QTest::addRow("arabic-indic with sign and point") << QString::fromUtf16(u"-٢.٥") << -2.5;
    QTest::addRow("mixed with ascii digits") << QString::fromUtf16(u"1٢3") << 123.0;
    QTest::addRow("arabic-indic with blank inside") << QString::fromUtf16(u"٣ ٤") << 34.0;
    QTest::addRow("arabic-indic exponent digits") << QString::fromUtf16(u"1e٢") << 100.0;
    QTest::addRow("arabic-indic then letter") << QString::fromUtf16(u"٧ع") << 7.0;
    // Digits of the Arabic scripts are read, but the point must be the ASCII one: "٢٫٥" stops
    // after the 2, while "-٢.٥" above gives -2.5.
    QTest::addRow("arabic decimal separator ends the number") << QString::fromUtf16(u"٢٫٥") << 2.0;
    QTest::addRow("extended digits of other scripts are no digits")
        << QString::fromUtf16(u"०") << 0.0;
    QTest::addRow("digit then arabic letter") << QString::fromUtf16(u"3ع") << 3.0;
    QTest::addRow("negative zero") << "-0" << 0.0;
    QTest::addRow("tiny underflows to zero") << "1e-400" << 0.0;
    QTest::addRow("small fraction underflows") << "0.0001e-330" << 0.0;
}

void TestNumeric::numericValue() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // The leading :: is needed: inside the class the slot of the same name hides the function
    // under test.
    const double value = ::numericValue(text);
    QCOMPARE(value, expected);
    // QCOMPARE holds -0.0 and 0.0 to be equal, so the sign bit is checked apart: "-0" must come
    // back as plain zero.
    QVERIFY(!std::signbit(value) || expected < 0);
}

void TestNumeric::overflow_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addRow("huge exponent") << "1e400" << inf;
    QTest::addRow("negative huge") << "-1e400" << -inf;
    QTest::addRow("fraction with huge exponent") << "0.5e400" << inf;
    // 400 nines are about 1e400, past the largest double of about 1.8e308, so a number can
    // overflow without any exponent.
    QTest::addRow("many digits") << QString(400, u'9') << inf;
    QTest::addRow("largest double still fits")
        << "1.7976931348623157e308" << std::numeric_limits<double>::max();
    // The exponent's 20 digits exceed even a 64-bit integer; a reader that wraps round while
    // collecting them would give some other number than infinity.
    QTest::addRow("absurd exponent digits") << "1e99999999999999999999" << inf;
}

void TestNumeric::overflow() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(::numericValue(text), expected);
}

void TestNumeric::numberText_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addRow("zero") << 0.0 << "0";
    QTest::addRow("negative zero") << -0.0 << "0";
    QTest::addRow("one digit") << 7.0 << "7";
    QTest::addRow("product") << 56.0 << "56";
    QTest::addRow("hundred") << 100.0 << "100";
    QTest::addRow("negative") << -3.0 << "-3";
    QTest::addRow("large whole number has no exponent") << 1e20 << "100000000000000000000";
    QTest::addRow("half") << 2.5 << "2.5";
    // The sum is stored as 0.30000000000000004; the text must stop short of the digits where the
    // noise begins.
    QTest::addRow("sum with rounding noise") << (0.1 + 0.2) << "0.3";
}

void TestNumeric::numberText() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::numberText(value), expected);
}

void TestNumeric::plainDecimal_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addRow("zero") << 0.0 << "0";
    QTest::addRow("negative zero") << -0.0 << "0";
    QTest::addRow("whole") << 7.0 << "7";
    QTest::addRow("fifty") << 50.0 << "50";
    QTest::addRow("negative") << -3.0 << "-3";
    QTest::addRow("half") << 2.5 << "2.5";
    QTest::addRow("tenth") << 0.1 << "0.1";
    QTest::addRow("tenth plus one") << (0.1 + 1.0) << "1.1";
    QTest::addRow("tenth plus two") << (0.1 + 1.0 + 1.0) << "2.1";
    QTest::addRow("rounding noise") << (0.1 + 0.2) << "0.3";
    QTest::addRow("small has no exponent") << 1e-7 << "0.0000001";
    QTest::addRow("negative small") << -1.5e-9 << "-0.0000000015";
    QTest::addRow("large has no exponent") << 1e20 << "100000000000000000000";
    QTest::addRow("fifteen significant digits") << 1.0 / 3.0 << "0.333333333333333";
    // Fifteen significant digits count from the first one: nine stand before the point, so six
    // remain after it and .0123456 becomes .012346.
    QTest::addRow("rounds to fifteen digits") << 123456789.0123456789 << "123456789.012346";
    QTest::addRow("carry on rounding") << 9.9999999999999999 << "10";
    // 1.7976931348623157e308 has 309 digits before the point: 15 rounded ones, ending in 232, and
    // 294 zeros to fill the rest.
    QTest::addRow("largest double") << std::numeric_limits<double>::max()
                                    << QStringLiteral("179769313486232") + QString(294, u'0');
}

void TestNumeric::plainDecimal() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::plainDecimal(value), expected);
}

// The conversions need no window system, so the test runs on a QCoreApplication. The .moc include
// below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestNumeric)
#include "test_numeric.moc"
