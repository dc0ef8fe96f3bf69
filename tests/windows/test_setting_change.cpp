// The decimal separator follows the user's regional settings when Windows announces a change,
// as it does to every top-level window with WM_SETTINGCHANGE naming "intl".

#include "MainUnit/DecimalSeparator.h"
#include "MainUnit/RegionalSettings.h"

#include <QWidget>
#include <QtTest>
#include <windows.h>

namespace {
QString UserSetting(LCTYPE type) {
    wchar_t value[LOCALE_NAME_MAX_LENGTH] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, value, LOCALE_NAME_MAX_LENGTH);
    return length > 1 ? QString::fromWCharArray(value, length - 1) : QString();
}

bool SetUserSetting(LCTYPE type, const QString &value) {
    return SetLocaleInfoW(LOCALE_USER_DEFAULT, type, reinterpret_cast<LPCWSTR>(value.utf16()));
}

// As Windows sends it: to every top-level window, the section's name in lParam.
void Announce(const wchar_t *section) {
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(section),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
}
} // namespace

class SettingChangeTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void intlAnnouncementRereads_data();
    void intlAnnouncementRereads();
    void otherAnnouncementsChangeNothing();

  private:
    QString userSeparator;
    QWidget window;
};

void SettingChangeTest::initTestCase() {
    userSeparator = UserSetting(LOCALE_SDECIMAL);
    QVERIFY(!userSeparator.isEmpty());
    window.show(); // announcements reach top-level windows
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void SettingChangeTest::init() {
    ReadDecimalSeparator(QLocale::c());
}

void SettingChangeTest::cleanup() {
    QVERIFY(SetUserSetting(LOCALE_SDECIMAL, userSeparator));
}

void SettingChangeTest::intlAnnouncementRereads_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QChar>("separator");
    QTest::newRow("comma") << QStringLiteral(",") << QChar(u',');
    QTest::newRow("middle dot") << QStringLiteral("\u00B7") << QChar(u'\u00B7');
    QTest::newRow("two characters read as a point") << QStringLiteral(",,") << QChar(u'.');
}

void SettingChangeTest::intlAnnouncementRereads() {
    QFETCH(QString, setting);
    QFETCH(QChar, separator);
    RegionalSettingsWatcher watcher;
    QVERIFY(SetUserSetting(LOCALE_SDECIMAL, setting));
    QCOMPARE(CurrentDecimalSeparator(), QChar(u'.')); // nothing announced yet
    Announce(L"intl");
    QCOMPARE(CurrentDecimalSeparator(), separator);
}

void SettingChangeTest::otherAnnouncementsChangeNothing() {
    {
        RegionalSettingsWatcher watcher;
        QVERIFY(SetUserSetting(LOCALE_SDECIMAL, QStringLiteral(",")));
        Announce(L"Environment");
        // lParam may be null.
        SendMessageW(reinterpret_cast<HWND>(window.winId()), WM_SETTINGCHANGE, 0, 0);
        QCOMPARE(CurrentDecimalSeparator(), QChar(u'.'));
    }
    Announce(L"intl"); // the watcher is gone, and its listening with it
    QCOMPARE(CurrentDecimalSeparator(), QChar(u'.'));
}

QTEST_MAIN(SettingChangeTest)
#include "test_setting_change.moc"
