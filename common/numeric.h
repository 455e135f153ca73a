#pragma once

#include <QString>
#include <QStringView>

// The number that a text begins with, read leniently: blanks, tabs and line
// feeds anywhere in the text are skipped, then the longest leading number
// (optional sign, digits, one decimal point, optional exponent) is taken.
// Digits typed with an Arabic keyboard (Arabic-Indic ٠ to ٩ and their Persian
// forms ۰ to ۹) count as the digits they are.
// A text that does not begin with a number reads as 0. A number too large for
// a double reads as plus or minus infinity, one too small as 0.
double numericValue(QStringView text);

// A whole number in decimal digits, a minus sign only when negative, no blanks
// and no decimal point ("7", "0", "-3", "56"). Values with a fraction keep up to
// fifteen significant digits ("2.5").
QString numberText(double value);

// A number in plain decimal form: at most fifteen significant digits, "." as
// decimal point, no thousands separators, no trailing zeros and never an
// exponent ("7", "-2.5", "0.0000001", "100000000000000000000"). Zero of either
// sign is "0".
QString plainDecimal(double value);
