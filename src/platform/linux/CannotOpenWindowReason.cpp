// On Linux a window needs an X server (DISPLAY, Qt's xcb platform) or a Wayland compositor
// (WAYLAND_DISPLAY, Qt's wayland platform).
#include "platform/WindowSystemStart.h"

#include <QStringList>
#include <QtGlobal>

namespace {

// Qt's platform choice: QT_QPA_PLATFORM, entries separated by ';', each "name[:options]".
bool OnlyDisplayPlatformsAsked() {
    const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (asked.isEmpty())
        return true; // Qt's default: wayland where WAYLAND_DISPLAY is set, else xcb
    for (const QString &entry : asked.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland")))
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> CannotOpenWindowReason(const std::vector<PlatformMessage> &said) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        OnlyDisplayPlatformsAsked())
        return QStringLiteral("no display (DISPLAY and WAYLAND_DISPLAY are unset)");
    // The platforms' own words ("could not connect to display :99"); Qt's plugin loader only
    // repeats that a plugin failed, so its lines serve only where no platform said more
    // (a platform name that is not installed).
    QStringList platforms, loader;
    for (const PlatformMessage &message : said) {
        const QString line = message.text.simplified();
        if (!line.isEmpty())
            (message.category == QLatin1String("qt.qpa.plugin") ? loader : platforms) << line;
    }
    if (!platforms.isEmpty())
        return platforms.join(QLatin1String("; "));
    if (!loader.isEmpty())
        return loader.join(QLatin1String("; "));
    return std::nullopt;
}
