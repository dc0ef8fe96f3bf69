// Windows' platform opens without a display to name; if it ever fails, Qt's own report (a
// message box) stands.
#include "platform/WindowSystemStart.h"

std::optional<QString> CannotOpenWindowReason(const std::vector<PlatformMessage> &) {
    return std::nullopt;
}
