// The exit statuses of adcview-log, after the BSD sysexits convention, so that a script or a
// service manager can tell the causes apart.
#pragma once

inline constexpr int ExitDone = 0;
inline constexpr int ExitUsage = 64;        // a malformed option or value
inline constexpr int ExitUnavailable = 69;  // no device, an incompatible slot, a failed scan
inline constexpr int ExitOsError = 71;      // the metrics' address cannot be listened on
inline constexpr int ExitCannotCreate = 73; // the output cannot be created or continued
inline constexpr int ExitWriteFailed = 74;  // writing or syncing the output failed
