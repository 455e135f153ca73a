#pragma once

#include <QString>

#include <array>

// The words of the numbers 0 to 100 that the counting screen writes under its
// numeral: 28 texts, the other indices (0 included) empty.
using NumberWords = std::array<QString, 101>;

NumberWords numberWordTable();

// The joiner between a unit and a ten, and between hundreds and the rest.
inline const QString kWordJoiner = QStringLiteral(" و ");

// The words for the number a numeral shows, x: those of n, the whole number
// nearest to x (a half going to the even neighbour). From 0 to 100 they come
// from the table, the unit before the ten ("واحد و عشرون"); a multiple of ten
// is its table entry alone. Beyond the table: "سالب" before the words of a
// negative number, and hundreds, then unit and ten, then thousands, for
// numbers up to 999999. Larger numbers have no words (an empty text).
QString wordsFor(const NumberWords &table, double x);
