#pragma once

#include <QByteArray>
#include <QtEndian>

#include <utility>

// Little-endian writers for the headers and records of the picture files the
// tests build byte by byte (bitmaps, icons, GIFs, metafiles).

// Appends a 16-bit word, low byte first (a negative value as its two's complement).
inline void put16(QByteArray &out, int value) {
    const quint16 v = quint16(value);
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// Appends a 32-bit word, low word first.
inline void put32(QByteArray &out, quint32 value) {
    put16(out, int(value & 0xFFFF));
    put16(out, int(value >> 16));
}

// The data with the word of type `Word` (quint16, quint32) at `at` replaced by
// `value`, little-endian unless `bigEndian`.
template <typename Word>
QByteArray withWord(QByteArray data, qsizetype at, Word value, bool bigEndian = false) {
    if (bigEndian)
        qToBigEndian(value, data.data() + at);
    else
        qToLittleEndian(value, data.data() + at);
    return data;
}
inline QByteArray withU16(QByteArray data, qsizetype at, quint16 value, bool bigEndian = false) {
    return withWord(std::move(data), at, value, bigEndian);
}
inline QByteArray withU32(QByteArray data, qsizetype at, quint32 value, bool bigEndian = false) {
    return withWord(std::move(data), at, value, bigEndian);
}
