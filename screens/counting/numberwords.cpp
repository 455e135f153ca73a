/*
 * Turns a number into Arabic words by splitting it into thousands, hundreds and the part below
 * 100, each put together from a table the caller passes in. wordsFor rounds, turns away what is
 * too large and handles the sign; wholeWords names the thousands and leaves the rest to
 * belowThousand. The table has to come filled from numberWordTable.
 */
#include "numberwords.h"

#include <cmath>

namespace {

constexpr double kLargestWithWords = 999999;

const QString kNegative = QStringLiteral("سالب");

// 0 to 999: the table's words up to 100, then the hundreds first.
QString belowThousand(const NumberWords &table, int n) {
    if (n <= 20 || (n <= 100 && n % 10 == 0))
        return table[static_cast<std::size_t>(n)];
    // Only 21 to 99 without the tens get here: 47 gives table[7], the joiner, then table[40].
    if (n < 100)
        return table[static_cast<std::size_t>(n % 10)] + kWordJoiner +
               table[static_cast<std::size_t>(n / 10 * 10)];
    static const std::array<QString, 10> hundreds = {
        QString(),
        QStringLiteral("مائة"),
        QStringLiteral("مائتان"),
        QStringLiteral("ثلاثمائة"),
        QStringLiteral("أربعمائة"),
        QStringLiteral("خمسمائة"),
        QStringLiteral("ستمائة"),
        QStringLiteral("سبعمائة"),
        QStringLiteral("ثمانمائة"),
        QStringLiteral("تسعمائة"),
    };
    const QString &head = hundreds[static_cast<std::size_t>(n / 100)];
    const int rest = n % 100;
    // The rest is at most 99, so the recursion goes one level deep: 345 gives hundreds[3], the
    // joiner, then the words of 45.
    return rest == 0 ? head : head + kWordJoiner + belowThousand(table, rest);
}

QString wholeWords(const NumberWords &table, int n) {
    if (n < 1000)
        return belowThousand(table, n);
    const int thousands = n / 1000;
    const int rest = n % 1000;
    QString head;
    // One and two thousand have words of their own, 3 to 10 take the plural and 11 upwards the
    // singular. 21300 gives the words of 21, the singular, then those of 300.
    if (thousands == 1)
        head = QStringLiteral("ألف");
    else if (thousands == 2)
        head = QStringLiteral("ألفان");
    else if (thousands <= 10)
        head = belowThousand(table, thousands) + QStringLiteral(" آلاف");
    else
        head = belowThousand(table, thousands) + QStringLiteral(" ألف");
    return rest == 0 ? head : head + kWordJoiner + belowThousand(table, rest);
}

} // namespace

NumberWords numberWordTable() {
    NumberWords table;
    const auto set = [&table](int index, const char16_t *text) {
        table[static_cast<std::size_t>(index)] = QString::fromUtf16(text);
    };
    set(1, u"واحد");
    set(2, u"إثنان");
    set(3, u"ثلاثة");
    set(4, u"أربعة");
    set(5, u"خمسة");
    set(6, u"ستة");
    set(7, u"سبعة");
    set(8, u"ثمانية");
    set(9, u"تسعة");
    set(10, u"عشرة");
    set(11, u"إحدى عشر");
    set(12, u"إثنا عشر");
    set(13, u"ثلاثة عشر");
    set(14, u"أربعة عشر");
    set(15, u"خمسة عشر");
    set(16, u"ستة عشر");
    set(17, u"سبعة عشر");
    set(18, u"ثمانية عشر");
    set(19, u"تسعة عشر");
    set(20, u"عشرون");
    set(30, u"ثلاثون");
    set(40, u"أربعون");
    set(50, u"خمسون");
    set(60, u"ستون");
    set(70, u"سبعون");
    set(80, u"ثمانون");
    set(90, u"تسعون");
    set(100, u"مائة");
    return table;
}

QString wordsFor(const NumberWords &table, double x) {
    // nearbyint rounds in the default mode, to nearest with halves to even.
    const double n = std::nearbyint(x);
    // Written as a negated test so that NaN, which fails every comparison, is turned away too. The
    // cast to int below relies on this bound.
    if (!(std::fabs(n) <= kLargestWithWords))
        return QString();
    const int whole = static_cast<int>(std::fabs(n));
    // Leaves before the sign is looked at, so -0.4, which rounds to zero, gets no negative word.
    if (whole == 0)
        return table[0];
    const QString words = wholeWords(table, whole);
    return n < 0 ? kNegative + u' ' + words : words;
}
