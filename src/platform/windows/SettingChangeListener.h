// Windows broadcasts WM_SETTINGCHANGE naming "intl" to every top-level window when the user
// changes the regional formats. Qt 6.4's Windows platform refreshes themes and screens on it but
// sends no QEvent::LocaleChange, and its system locale keeps the locale ID it first read, so a
// switch to another format would go unseen: this reads the user's separator from Windows itself.
#pragma once

#include "platform/Platform.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

class SettingChangeListener : public QObject, public QAbstractNativeEventFilter {
  public:
    SettingChangeListener(RegionChanged changed, QObject *parent = nullptr);
    ~SettingChangeListener() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // The decimal separator of the user's current regional settings.
    static QString UserDecimalSeparator();

  private:
    RegionChanged regionChanged;
};
