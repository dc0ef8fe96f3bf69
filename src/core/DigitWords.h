// Digits read eight bytes at a time as one 64-bit word, its first byte in the lowest: the
// arithmetic of the recording reader, which parses millions of rows a load.
#pragma once

#include <QtAlgorithms>
#include <QtEndian>
#include <cstdint>

namespace DigitWords {

constexpr std::uint64_t EveryByte(std::uint8_t byte) {
    return 0x0101010101010101ULL * byte;
}

// The eight bytes at p as a word, the first in its lowest byte.
inline std::uint64_t Word(const char *p) {
    return qFromLittleEndian<quint64>(p);
}

// How many of the eight bytes at p are digits before the first that is none (0 to 8).
inline int DigitRun(const char *p) {
    const std::uint64_t text = Word(p);
    // A byte is a digit when its high nibble is 3 and stays 3 with 6 added (a carry out of a
    // byte that is no digit changes only bytes after it).
    const std::uint64_t notDigit = ((text & EveryByte(0xF0)) ^ EveryByte(0x30)) |
                                   (((text + EveryByte(0x06)) & EveryByte(0xF0)) ^ EveryByte(0x30));
    const std::uint64_t nonZero =
        (((notDigit & EveryByte(0x7F)) + EveryByte(0x7F)) | notDigit) & EveryByte(0x80);
    return nonZero == 0 ? 8 : static_cast<int>(qCountTrailingZeroBits(nonZero) / 8);
}

// The number that eight digit bytes spell, the first in the lowest byte, in three
// multiplications: pairs of digits, then fours, then all eight.
inline std::uint64_t EightDigits(std::uint64_t text) {
    std::uint64_t value = text - EveryByte('0');
    value = value * 10 + (value >> 8);
    value = (((value & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
             (((value >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
            32;
    return value & 0xFFFFFFFF;
}

// The number of the first `digits` (1 to 7) bytes at p, digits all: moved to the top of the
// word, zeros before them.
inline std::uint64_t LeadingDigits(const char *p, int digits) {
    const int shift = (8 - digits) * 8;
    return EightDigits((Word(p) << shift) | (EveryByte('0') >> (64 - shift)));
}

// The seven digits at p (eight bytes read), digits all, as a number.
inline std::uint64_t SevenDigitsAt(const char *p) {
    return EightDigits((Word(p) << 8) | '0');
}

} // namespace DigitWords
