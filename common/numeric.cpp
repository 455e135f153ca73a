#include "numeric.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool isSkipped(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Copies the characters of the text that are not skipped, as ASCII, stopping at
// the first character that cannot belong to a number anyway.
std::string compact(QStringView text) {
    std::string out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isSkipped(c))
            continue;
        const char16_t u = c.unicode();
        if (u > 0x7f)
            break;
        out.push_back(static_cast<char>(u));
    }
    return out;
}

} // namespace

double numericValue(QStringView text) {
    const std::string s = compact(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t mantissaStart = i;
    std::size_t digits = 0;
    // The decimal order of magnitude of the mantissa, to tell overflow from
    // underflow when the value is out of range.
    long long magnitude = 0;
    bool seenNonZero = false;
    while (i < s.size() && isDigit(s[i])) {
        seenNonZero = seenNonZero || s[i] != '0';
        if (seenNonZero)
            ++magnitude;
        ++digits;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            if (!seenNonZero && s[i] == '0')
                --magnitude;
            seenNonZero = seenNonZero || s[i] != '0';
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return 0.0;
    std::size_t end = i;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            expNegative = s[j] == '-';
            ++j;
        }
        const std::size_t expDigitsStart = j;
        while (j < s.size() && isDigit(s[j])) {
            if (exponent < 100000)
                exponent = exponent * 10 + (s[j] - '0');
            ++j;
        }
        if (j > expDigitsStart) {
            end = j;
            if (expNegative)
                exponent = -exponent;
        }
    }

    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data() + mantissaStart, s.data() + end, value,
                                           std::chars_format::general);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when it is out of range: decide by
        // the order of magnitude whether it overflowed or underflowed.
        const bool overflow = magnitude + exponent > 0;
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    if (negative && value != 0.0)
        value = -value;
    return value;
}

QString numberText(double value) {
    if (value == 0.0)
        return QStringLiteral("0");
    if (std::isfinite(value) && std::trunc(value) == value)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', 15);
}
