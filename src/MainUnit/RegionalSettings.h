// Hears that the user's regional settings changed, and re-reads the decimal separator then:
// from Qt's QEvent::LocaleChange, and from what each system's desktop announces on its own
// (platform/Platform.h).
#pragma once

#include <QObject>

class RegionalSettingsWatcher : public QObject {
    Q_OBJECT

  public:
    explicit RegionalSettingsWatcher(QObject *parent = nullptr);

    bool eventFilter(QObject *watched, QEvent *event) override;
};
