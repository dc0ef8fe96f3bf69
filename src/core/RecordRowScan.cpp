#include "core/RecordRowScan.h"

#include "core/DigitWords.h"
#include "core/Volts.h"

#include <QtGlobal>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
namespace {
using namespace DigitWords;

constexpr int TimeLength = 29; // "2026-12-16T09:01:02.345+01:00"
constexpr int Fields = 5;      // after the time: elapsed, and count and volts of each channel
constexpr int VoltsLength = 9; // "2.0480000"
constexpr int MostCountDigits = 5;
constexpr int MostElapsedDigits = 24; // before the point, as the field-by-field reading takes

__m128i Load(const char *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// Whether each byte less its base is at most its limit (unsigned): a digit is '0' and 9, a
// fixed character itself and 0.
bool FitsPattern(__m128i bytes, __m128i base, __m128i limit) {
    const __m128i values = _mm_sub_epi8(bytes, base);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(values, limit), limit)) == 0xFFFF;
}

// "THH:MM:SS.mmm" at p (16 bytes readable) as ms since midnight, or -1.
std::int64_t TimeOfDayMs(const char *p) {
    // The last three of the 16 bytes belong to the offset, compared with the day's.
    const __m128i base =
        _mm_setr_epi8('T', '0', '0', ':', '0', '0', ':', '0', '0', '.', '0', '0', '0', 0, 0, 0);
    const __m128i limit = _mm_setr_epi8(0, 9, 9, 0, 9, 9, 0, 9, 9, 0, 9, 9, 9, -1, -1, -1);
    const __m128i bytes = Load(p);
    if (!FitsPattern(bytes, base, limit))
        return -1;
    alignas(16) std::uint8_t digit[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(digit), _mm_sub_epi8(bytes, base));
    const int hour = digit[1] * 10 + digit[2];
    const int minute = digit[4] * 10 + digit[5];
    const int second = digit[7] * 10 + digit[8];
    if (hour > 23 || minute > 59 || second > 59)
        return -1;
    return ((hour * 60 + minute) * 60 + second) * 1000 + digit[10] * 100 + digit[11] * 10 +
           digit[12];
}

// Bit i of `digits` and `commas`: byte i of the 64 at p is a digit, a comma.
void ByteClasses(const char *p, std::uint64_t &digits, std::uint64_t &commas) {
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i comma = _mm_set1_epi8(',');
    digits = 0;
    commas = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = Load(p + 16 * k);
        const __m128i values = _mm_sub_epi8(bytes, zero);
        const auto digit = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(values, nine), nine)));
        const auto isComma = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
        digits |= std::uint64_t{digit} << (16 * k);
        commas |= std::uint64_t{isComma} << (16 * k);
    }
}

std::uint64_t Bit(int at) {
    return std::uint64_t{1} << at;
}

// A count of `digits` digits at p and the volts after its comma, as the writer makes them from
// it: the count, or -1.
Q_ALWAYS_INLINE std::int64_t CountOfVolts(const char *p, int digits) {
    if (digits < 1 || digits > MostCountDigits || (digits > 1 && p[0] == '0'))
        return -1;
    const std::uint64_t count = LeadingDigits(p, digits);
    if (count > 0xFFFF)
        return -1;
    const char *volts = p + digits + 1;
    const std::uint64_t tenths =
        std::uint64_t(volts[0] - '0') * TenthMicrovoltsPerVolt + SevenDigitsAt(volts + 2);
    return tenths == TenthMicrovolts(static_cast<std::uint16_t>(count))
               ? static_cast<std::int64_t>(count)
               : -1;
}
} // namespace

const char *GoodRowFieldsOfDay(const char *p, const TRecordDay &day, TRecordRow &row) {
    if (!day.known || std::memcmp(day.text, p, 10) != 0 ||
        std::memcmp(day.text + 10, p + 23, 6) != 0)
        return nullptr;
    const std::int64_t msOfDay = TimeOfDayMs(p + 10);
    if (msOfDay < 0)
        return nullptr;

    // From the comma after the time on: the five fields' ending commas, and every byte between
    // the commas a digit but the three points.
    const char *rest = p + TimeLength;
    std::uint64_t digits = 0, commas = 0;
    ByteClasses(rest, digits, commas);
    if ((commas & 1) == 0)
        return nullptr;
    int end[Fields + 1] = {0};
    std::uint64_t later = commas & (commas - 1);
    for (int field = 1; field <= Fields; ++field) {
        if (later == 0)
            return nullptr;
        end[field] = static_cast<int>(qCountTrailingZeroBits(later));
        later &= later - 1;
    }
    const int elapsedDigits = end[1] - 5; // "518400.200": the point, then three digits
    if (elapsedDigits < 1 || elapsedDigits > MostElapsedDigits ||
        end[3] != end[2] + 1 + VoltsLength || end[5] != end[4] + 1 + VoltsLength)
        return nullptr;
    const int points[] = {end[1] - 4, end[2] + 2, end[4] + 2};
    std::uint64_t pointBits = 0;
    for (const int at : points) {
        if (rest[at] != '.')
            return nullptr;
        pointBits |= Bit(at);
    }
    const std::uint64_t span = (Bit(end[Fields]) << 1) - 1; // bits 0 to the last comma
    if (((digits | commas | pointBits) & span) != span)
        return nullptr;

    const std::int64_t count0 = CountOfVolts(rest + end[1] + 1, end[2] - end[1] - 1);
    const std::int64_t count1 = CountOfVolts(rest + end[3] + 1, end[4] - end[3] - 1);
    if (count0 < 0 || count1 < 0)
        return nullptr;
    row.utcMs = day.startMs + msOfDay;
    row.counts = {static_cast<std::uint16_t>(count0), static_cast<std::uint16_t>(count1)};
    row.error = 0;
    return rest + end[Fields] + 1;
}
#else
const char *GoodRowFieldsOfDay(const char *, const TRecordDay &, TRecordRow &) {
    return nullptr; // every row field by field
}
#endif
