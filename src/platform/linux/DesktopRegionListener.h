// Linux desktops tell Qt nothing when the user changes the regional formats; this listens where
// they do announce it:
//  - GNOME: dconf's Notify on the session bus for /system/locale/region, and the desktop portal's
//    SettingChanged for org.gnome.system.locale region;
//  - KDE: plasma-localerc's [Formats] in the user's configuration directory, replaced on save.
#pragma once

#include "platform/Platform.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>

class QDBusMessage;
class QFileSystemWatcher;

// "de_DE.UTF-8" and the like to a locale; "" (the desktop's "use the language's formats") and
// anything unreadable to the system locale.
QLocale LocaleFromRegion(const QString &region);

// The value as `gsettings get` prints a string: "'de_DE.UTF-8'\n" to "de_DE.UTF-8".
QString RegionFromGsettingsOutput(const QByteArray &output);

class DesktopRegionListener : public QObject {
    Q_OBJECT

  public:
    DesktopRegionListener(RegionChanged changed, QObject *parent = nullptr);

    // Where KDE keeps its formats; by default $XDG_CONFIG_HOME (or ~/.config)/plasma-localerc.
    static QString KdeFormatsFile();

  private Q_SLOTS:
    void dconfNotify(const QString &prefix, const QStringList &changes, const QString &tag);
    void portalSettingChanged(const QDBusMessage &message);

  private:
    void watchKdeFormats();
    void kdeFormatsChanged();
    void readGnomeRegion();

    RegionChanged regionChanged;
    QFileSystemWatcher *kdeWatcher = nullptr;
    QDateTime kdeFormatsModified; // the directory changes for every file in it
};
