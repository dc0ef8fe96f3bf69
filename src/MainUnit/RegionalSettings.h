// Hears that the user's regional settings changed, and re-reads the decimal separator then.
//
// Qt sends the application QEvent::LocaleChange where the platform announces a change (Windows,
// macOS). Linux desktops tell Qt nothing, so this also listens where they do announce it:
//  - GNOME: dconf's Notify on the session bus for /system/locale/region, and the desktop portal's
//    SettingChanged for org.gnome.system.locale region;
//  - KDE: plasma-localerc's [Formats] in the user's configuration directory, replaced on save.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <functional>

class QDBusMessage;
class QFileSystemWatcher;

// "de_DE.UTF-8" and the like to a locale; "" (the desktop's "use the language's formats") and
// anything unreadable to the system locale.
QLocale LocaleFromRegion(const QString &region);

// The value as `gsettings get` prints a string: "'de_DE.UTF-8'\n" to "de_DE.UTF-8".
QString RegionFromGsettingsOutput(const QByteArray &output);

class RegionalSettingsWatcher : public QObject {
    Q_OBJECT

  public:
    explicit RegionalSettingsWatcher(QObject *parent = nullptr);

    // Where KDE keeps its formats; by default $XDG_CONFIG_HOME (or ~/.config)/plasma-localerc.
    static QString KdeFormatsFile();

    bool eventFilter(QObject *watched, QEvent *event) override;

  private Q_SLOTS:
    void dconfNotify(const QString &prefix, const QStringList &changes, const QString &tag);
    void portalSettingChanged(const QDBusMessage &message);

  private:
    void watchKdeFormats();
    void kdeFormatsChanged();
    void readGnomeRegion();

    QFileSystemWatcher *kdeWatcher = nullptr;
    QDateTime kdeFormatsModified; // the directory changes for every file in it
};
