/*
 * Filters the application's native events for as long as the object lives and, when the regional
 * settings change, hands the callback the user's decimal separator, read afresh from Windows.
 */
#include "SettingChangeListener.h"

#include <QCoreApplication>
#include <windows.h>

SettingChangeListener::SettingChangeListener(RegionChanged changed, QObject *parent)
    : QObject(parent), regionChanged(std::move(changed)) {
    // Without an application object no filter is installed and no change is reported, so that
    // object must exist first.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

SettingChangeListener::~SettingChangeListener() {
    // The application may already be gone by now.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool SettingChangeListener::nativeEventFilter(const QByteArray &eventType, void *message,
                                              qintptr *) {
    if (eventType != "windows_generic_MSG" || !message)
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    // lParam names the section that changed; it may be null.
    if (msg->message == WM_SETTINGCHANGE && msg->lParam &&
        lstrcmpiW(reinterpret_cast<LPCWSTR>(msg->lParam), L"intl") == 0)
        regionChanged(UserDecimalSeparator());
    return false; // Qt handles the message as well
}

QString SettingChangeListener::UserDecimalSeparator() {
    wchar_t separator[LOCALE_NAME_MAX_LENGTH] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator,
                                       LOCALE_NAME_MAX_LENGTH);
    // The length counts the NUL: "," gives 2, so one character is kept. On failure the callback
    // gets an empty string.
    if (length <= 1) // a failure, or nothing but the terminating NUL
        return {};
    return QString::fromWCharArray(separator, length - 1);
}
