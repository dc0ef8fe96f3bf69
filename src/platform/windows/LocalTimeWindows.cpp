#include "platform/LocalTime.h"

#include <windows.h>

namespace {
// 100 ns intervals between 1601-01-01 (FILETIME's zero) and 1970-01-01.
constexpr std::int64_t EpochIn100Ns = 116'444'736'000'000'000;

std::int64_t Hundreds(const FILETIME &time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}
} // namespace

// The zone of the system's settings, with the summer-time rules of the instant's year. Not Qt's
// local time: Qt 6.4 takes that from the C runtime, which reads TZ. (Wine has no
// SystemTimeToTzSpecificLocalTimeEx: the year's rules are asked for first.) Where the user has
// turned summer time off, or the year's rules are not known, the zone as it is now.
int LocalOffsetSeconds(std::int64_t utcMs) {
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    const bool zoneKnown = GetDynamicTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID;
    const std::int64_t hundreds = utcMs * 10'000 + EpochIn100Ns;
    FILETIME utc{static_cast<DWORD>(hundreds & 0xffffffff), static_cast<DWORD>(hundreds >> 32)};
    SYSTEMTIME utcParts{}, localParts{};
    FILETIME local{};
    if (zoneKnown && hundreds >= 0 && FileTimeToSystemTime(&utc, &utcParts)) {
        TIME_ZONE_INFORMATION rules{};
        const bool yearRules = !zone.DynamicDaylightTimeDisabled &&
                               GetTimeZoneInformationForYear(utcParts.wYear, &zone, &rules);
        if (SystemTimeToTzSpecificLocalTime(yearRules ? &rules : nullptr, &utcParts, &localParts) &&
            SystemTimeToFileTime(&localParts, &local))
            return static_cast<int>((Hundreds(local) - Hundreds(utc)) / 10'000'000);
    }
    // An instant the system cannot convert (before 1601): the zone's standard offset.
    return zoneKnown ? -static_cast<int>(zone.Bias) * 60 : 0;
}
