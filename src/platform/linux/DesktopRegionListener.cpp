/*
 * Turns a region change made in the desktop's settings into a call of regionChanged with the new
 * decimal separator. Changes come from dconf's or the portal's signal on the session bus, or from
 * KDE's settings file. The portal's signal carries the new value, dconf's leads to a run of
 * gsettings, and KDE's file is read directly. Each route passes the region's name through
 * LocaleFromRegion, so an empty or unreadable name yields the system locale's separator. One
 * change may arrive over both bus signals, so the callback must bear repeats.
 */
#include "DesktopRegionListener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {
const char RegionKey[] = "/system/locale/region";
const char RegionSchema[] = "org.gnome.system.locale";

// True for the key itself or a directory above it: "/system/locale/" matches, "/system/locale"
// without the final slash does not.
bool NamesRegion(const QString &path) {
    const QString region = QString::fromLatin1(RegionKey);
    return path == region || (path.endsWith(QLatin1Char('/')) && region.startsWith(path));
}
} // namespace

QLocale LocaleFromRegion(const QString &region) {
    if (region.isEmpty())
        return QLocale::system();
    const QLocale locale(region);
    // QLocale falls back to "C" for a name it cannot read.
    if (locale.language() == QLocale::C && !region.startsWith(QLatin1Char('C')))
        return QLocale::system();
    return locale;
}

// gsettings prints a string in single quotes: 'de_DE.UTF-8' gives de_DE.UTF-8. Output without both
// quotes gives an empty region.
QString RegionFromGsettingsOutput(const QByteArray &output) {
    QString text = QString::fromUtf8(output).trimmed();
    if (text.size() >= 2 && text.front() == QLatin1Char('\'') && text.back() == QLatin1Char('\''))
        return text.mid(1, text.size() - 2);
    return {};
}

DesktopRegionListener::DesktopRegionListener(RegionChanged changed, QObject *parent)
    : QObject(parent), regionChanged(std::move(changed)) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // The empty service name accepts the signal from any sender. SLOT matches by text at run
        // time, so a changed slot signature still compiles but no longer connects.
        bus.connect(QString(), QStringLiteral("/ca/desrt/dconf/Writer/user"),
                    QStringLiteral("ca.desrt.dconf.Writer"), QStringLiteral("Notify"), this,
                    SLOT(dconfNotify(QString, QStringList, QString)));
        bus.connect(QString(), QStringLiteral("/org/freedesktop/portal/desktop"),
                    QStringLiteral("org.freedesktop.portal.Settings"),
                    QStringLiteral("SettingChanged"), this,
                    SLOT(portalSettingChanged(QDBusMessage)));
    }
    watchKdeFormats();
}

QString DesktopRegionListener::KdeFormatsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/plasma-localerc");
}

void DesktopRegionListener::dconfNotify(const QString &prefix, const QStringList &changes,
                                        const QString &) {
    // With no changes listed the prefix alone is the changed path; one empty entry makes the loop
    // test it.
    const QStringList paths = changes.isEmpty() ? QStringList{QString()} : changes;
    for (const QString &change : paths) {
        if (NamesRegion(prefix + change)) {
            readGnomeRegion();
            return;
        }
    }
}

void DesktopRegionListener::portalSettingChanged(const QDBusMessage &message) {
    const QVariantList arguments = message.arguments();
    // The count is checked first, as the indexing after it relies on three arguments.
    if (arguments.size() != 3 || arguments[0].toString() != QString::fromLatin1(RegionSchema) ||
        arguments[1].toString() != QStringLiteral("region"))
        return;
    regionChanged(LocaleFromRegion(qvariant_cast<QDBusVariant>(arguments[2]).variant().toString())
                      .decimalPoint());
}

// dconf's signal names the key but not its value: ask GNOME's own settings tool for it.
void DesktopRegionListener::readGnomeRegion() {
    QProcess gsettings;
    gsettings.start(
        QStringLiteral("gsettings"),
        {QStringLiteral("get"), QString::fromLatin1(RegionSchema), QStringLiteral("region")});
    QString region;
    // Blocks this thread for up to 2 s. A timeout, a crash or a missing tool leaves region empty.
    if (gsettings.waitForFinished(2000) && gsettings.exitStatus() == QProcess::NormalExit &&
        gsettings.exitCode() == 0)
        region = RegionFromGsettingsOutput(gsettings.readAllStandardOutput());
    regionChanged(LocaleFromRegion(region).decimalPoint());
}

// KDE replaces the file on save, which drops a watch on the file itself: watch its directory too.
void DesktopRegionListener::watchKdeFormats() {
    const QString file = KdeFormatsFile();
    const QString directory = QFileInfo(file).absolutePath();
    if (!QDir(directory).exists())
        return;
    kdeWatcher = new QFileSystemWatcher(this);
    kdeWatcher->addPath(directory);
    if (QFileInfo::exists(file)) {
        kdeWatcher->addPath(file);
        kdeFormatsModified = QFileInfo(file).lastModified();
    }
    connect(kdeWatcher, &QFileSystemWatcher::directoryChanged, this,
            &DesktopRegionListener::kdeFormatsChanged);
    connect(kdeWatcher, &QFileSystemWatcher::fileChanged, this,
            &DesktopRegionListener::kdeFormatsChanged);
}

// One save can raise both the directory's and the file's signal; the modification time lets only
// the first through.
void DesktopRegionListener::kdeFormatsChanged() {
    const QString file = KdeFormatsFile();
    if (!QFileInfo::exists(file))
        return;
    // A replaced file has lost its watch, so it is added again here.
    if (!kdeWatcher->files().contains(file))
        kdeWatcher->addPath(file);
    const QDateTime modified = QFileInfo(file).lastModified();
    if (modified == kdeFormatsModified)
        return;
    kdeFormatsModified = modified;
    QSettings formats(file, QSettings::IniFormat);
    formats.beginGroup(QStringLiteral("Formats"));
    const QString numeric = formats.value(QStringLiteral("LC_NUMERIC")).toString();
    // LC_NUMERIC outranks LANG: de_DE over en_US gives a comma.
    const QString region =
        numeric.isEmpty() ? formats.value(QStringLiteral("LANG")).toString() : numeric;
    regionChanged(LocaleFromRegion(region).decimalPoint());
}
