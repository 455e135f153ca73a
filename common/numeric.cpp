#include "numeric.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {

bool isSkipped(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digit that an Arabic keyboard's digit keys type, Arabic-Indic (U+0660 to
// U+0669) or their Persian forms (U+06F0 to U+06F9), as its ASCII digit; 0 for
// any other character.
char arabicDigit(char16_t u) {
    if (u >= 0x0660 && u <= 0x0669)
        return static_cast<char>('0' + (u - 0x0660));
    if (u >= 0x06f0 && u <= 0x06f9)
        return static_cast<char>('0' + (u - 0x06f0));
    return 0;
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
        if (const char digit = arabicDigit(u)) {
            out.push_back(digit);
            continue;
        }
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

QString plainDecimal(double value) {
    if (!std::isfinite(value))
        return numberText(value);
    if (value == 0.0)
        return QStringLiteral("0");
    // Fifteen significant digits, the most a double keeps for every decimal,
    // then written out with the point in its place instead of an exponent.
    char buffer[40];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    if (ec != std::errc())
        return numberText(value);
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    for (const char c : text.substr(0, e))
        if (isDigit(c))
            digits.push_back(c);
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(),
                    exponent);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    // The digits stand for d.ddd × 10^exponent: the point goes after the first
    // exponent + 1 digits, padded with zeros on either side as needed.
    const int pointAt = exponent + 1;
    std::string out = negative ? "-" : "";
    if (pointAt <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-pointAt), '0');
        out += digits;
    } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(pointAt));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(pointAt));
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString numberText(double value) {
    if (value == 0.0)
        return QStringLiteral("0");
    if (std::isfinite(value) && std::trunc(value) == value)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', 15);
}
