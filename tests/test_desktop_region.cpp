// Re-reading the decimal separator when a Linux desktop announces changed regional settings.

#include "MainUnit/DecimalSeparator.h"
#include "MainUnit/RegionalSettings.h"
#include "platform/linux/DesktopRegionListener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Broadcasts a signal on the session bus. send() only queues the message, so callers must still
// wait before checking its effect. A failed QVERIFY leaves this helper alone; the calling test
// runs on.
void Emit(const QString &path, const QString &interface, const QString &name,
          const QVariantList &arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
    signal.setArguments(arguments);
    QVERIFY(QDBusConnection::sessionBus().send(signal));
}

// Puts the new content in place as a separate file taking over the name, so a watcher sees the
// file replaced and not edited.
void WriteFile(const QString &path, const QByteArray &content) {
    // Written beside and renamed over, as desktops save their settings.
    QFile file(path + QStringLiteral(".new"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the buffered content, so the file is complete before it takes its final
    // name.
    file.close();
    // QFile::rename does not overwrite, so an old file has to go first. The result is ignored
    // because on a first write there is nothing to remove.
    QFile::remove(path);
    QVERIFY(QFile::rename(file.fileName(), path));
}
} // namespace

class DesktopRegionTest : public QObject {
    Q_OBJECT

  public Q_SLOTS:
    // Kept out of the private slots because Qt Test runs those as tests.
    void markerArrived() { ++markersArrived; }

  private Q_SLOTS:
    // Runs before each test and each data row. Without it a comma left by the row before would let
    // a wait for a comma succeed at once.
    void init() { ReadDecimalSeparator(QLocale::c()); }

    void regionNames_data();
    void regionNames();
    void gnomePortalAnnouncement();
    void gnomeDconfAnnouncement_data();
    void gnomeDconfAnnouncement();
    void kdeFormatsFileReplaced();

  private:
    void deliverSentSignals();

    // Grows over the whole run, so deliverSentSignals compares it with its value beforehand, not
    // with 1.
    int markersArrived = 0;
};

// The bus delivers a sender's signals in order: once a marker sent after them is back, the
// listener has been handed every signal sent before it.
void DesktopRegionTest::deliverSentSignals() {
    const QString path = QStringLiteral("/adcview/test");
    const QString interface = QStringLiteral("adcview.test");
    const QString name = QStringLiteral("Marker");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The empty service name accepts the signal from whichever sender, here this same process.
    // Connecting must come before sending, or the marker could pass unheard.
    QVERIFY(bus.connect(QString(), path, interface, name, this, SLOT(markerArrived())));
    const int before = markersArrived;
    Emit(path, interface, name, {});
    // Runs the event loop while waiting, which is also what hands the earlier signals to the
    // listener.
    QTRY_COMPARE(markersArrived, before + 1);
    bus.disconnect(QString(), path, interface, name, this, SLOT(markerArrived()));
}

void DesktopRegionTest::regionNames_data() {
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("separator");
    QTest::newRow("German") << "de_DE.UTF-8"
                            << ",";
    QTest::newRow("French with modifier") << "fr_FR.UTF-8@euro"
                                          << ",";
    QTest::newRow("British") << "en_GB.UTF-8"
                             << ".";
    // This row and the next fall back on the session's own region, so they expect the tests to run
    // under a locale that writes a decimal point.
    QTest::newRow("empty: the session's own") << ""
                                              << ".";
    QTest::newRow("unreadable: the session's own") << "zz_QQ"
                                                   << ".";
}

void DesktopRegionTest::regionNames() {
    QFETCH(QString, region);
    QFETCH(QString, separator);
    // Follows a region name through to one character: "de_DE.UTF-8" gives a German locale, whose
    // decimal point "," becomes the separator.
    QCOMPARE(SeparatorFromSetting(LocaleFromRegion(region).decimalPoint()), separator.front());
    // The tool prints its value in quotes with a line end, and both must go. Output without a
    // quoted value, such as an error message, gives an empty region.
    QCOMPARE(RegionFromGsettingsOutput("'de_DE.UTF-8'\n"), QStringLiteral("de_DE.UTF-8"));
    QCOMPARE(RegionFromGsettingsOutput("No such schema\n"), QString());
}

void DesktopRegionTest::gnomePortalAnnouncement() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    // Created before the first signal, since it can only hear what is sent while it exists.
    RegionalSettingsWatcher watcher;
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
    const QString name = QStringLiteral("SettingChanged");
    // The right key name under another namespace must be ignored, even with a German value.
    Emit(path, interface, name,
         {QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("region"),
          QVariant::fromValue(QDBusVariant(QStringLiteral("de_DE.UTF-8")))});
    // Without this wait the next check would pass merely because the signal had not arrived yet.
    deliverSentSignals();
    QCOMPARE(CurrentDecimalSeparator(), QLatin1Char('.'));
    Emit(path, interface, name,
         {QStringLiteral("org.gnome.system.locale"), QStringLiteral("region"),
          QVariant::fromValue(QDBusVariant(QStringLiteral("de_DE.UTF-8")))});
    QTRY_COMPARE(CurrentDecimalSeparator(), QLatin1Char(','));
    // An empty region takes back the German setting, so the separator returns to the session's
    // point.
    Emit(path, interface, name,
         {QStringLiteral("org.gnome.system.locale"), QStringLiteral("region"),
          QVariant::fromValue(QDBusVariant(QString()))});
    QTRY_COMPARE(CurrentDecimalSeparator(), QLatin1Char('.'));
}

void DesktopRegionTest::gnomeDconfAnnouncement_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("changes");
    // The changed path is the prefix joined to each entry of the list: "/system/locale/" with
    // "region" here, and the same path given whole as the prefix in the next row.
    QTest::newRow("the key") << "/system/locale/" << QStringList{QStringLiteral("region")};
    QTest::newRow("the key alone") << "/system/locale/region" << QStringList{QString()};
    // A reset of a whole folder names the folder, not its keys.
    QTest::newRow("its folder reset") << "/system/locale/" << QStringList{QString()};
}

void DesktopRegionTest::gnomeDconfAnnouncement() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, changes);
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    // dconf names the key only; the value comes from GNOME's settings tool, here a stand-in.
    QTemporaryDir tools;
    const QString tool = tools.filePath(QStringLiteral("gsettings"));
    // Answers only to exactly these arguments, so a query for another schema or key yields no
    // region. The quotes round the value are the form RegionFromGsettingsOutput takes apart.
    WriteFile(tool, "#!/bin/sh\n[ \"$*\" = 'get org.gnome.system.locale region' ] && "
                    "echo \"'de_DE.UTF-8'\"\n");
    // WriteFile leaves the script without execute permission, and it could not be started.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The script's folder goes first so that it is found before an installed tool of that name;
    // the old entries stay behind it for other programs.
    qputenv("PATH", tools.path().toLocal8Bit() + ':' + path);

    RegionalSettingsWatcher watcher;
    const QString object = QStringLiteral("/ca/desrt/dconf/Writer/user");
    const QString interface = QStringLiteral("ca.desrt.dconf.Writer");
    // A change in an unrelated folder must leave the separator alone, although the script would
    // answer with a German region if asked.
    Emit(object, interface, QStringLiteral("Notify"),
         {QStringLiteral("/org/gnome/desktop/"), QStringList{QStringLiteral("interface/font")},
          QStringLiteral("t1")});
    deliverSentSignals();
    QCOMPARE(CurrentDecimalSeparator(), QLatin1Char('.'));
    Emit(object, interface, QStringLiteral("Notify"), {prefix, changes, QStringLiteral("t2")});
    QTRY_COMPARE(CurrentDecimalSeparator(), QLatin1Char(','));
    // The environment belongs to the whole process, so the next row needs the old search path
    // back.
    qputenv("PATH", path);
}

void DesktopRegionTest::kdeFormatsFileReplaced() {
    QTemporaryDir config;
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Set before the file's path is asked for and before the watcher exists, so both work in the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString file = DesktopRegionListener::KdeFormatsFile();
    // Guards the user's real settings: the writes below replace whatever file this path names.
    QVERIFY(file.startsWith(config.path()));
    WriteFile(file, "[Formats]\nLANG=en_US.UTF-8\n");

    RegionalSettingsWatcher watcher;
    // Over a second, so the times differ even where they are kept in whole seconds.
    QTest::qWait(1100); // a later modification time than the file had when watched
    // LC_NUMERIC outranks LANG: the language stays American, yet numbers take the German comma.
    WriteFile(file, "[Formats]\nLANG=en_US.UTF-8\nLC_NUMERIC=de_DE.UTF-8\n");
    QTRY_COMPARE(CurrentDecimalSeparator(), QLatin1Char(','));
    QTest::qWait(1100);
    // With LC_NUMERIC gone, LANG decides again and British gives a point. This second replacement
    // also shows that watching goes on after the first one swapped the file.
    WriteFile(file, "[Formats]\nLANG=en_GB.UTF-8\n");
    QTRY_COMPARE(CurrentDecimalSeparator(), QLatin1Char('.'));
    qputenv("XDG_CONFIG_HOME", previous);
}

QTEST_MAIN(DesktopRegionTest)
#include "test_desktop_region.moc"
