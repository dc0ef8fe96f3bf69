/*
 * Joins two sources of change to the decimal separator: an event filter on the application
 * re-reads the system locale, and the platform's listener is given UseDecimalSeparatorSetting to
 * call.
 */
#include "RegionalSettings.h"

#include "DecimalSeparator.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QEvent>

RegionalSettingsWatcher::RegionalSettingsWatcher(QObject *parent) : QObject(parent) {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    ListenForRegionalSettings(this, UseDecimalSeparatorSetting);
}

bool RegionalSettingsWatcher::eventFilter(QObject *watched, QEvent *event) {
    // A filter on the application sees other objects' events too; this test reacts to the
    // application's own only.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
        ReadDecimalSeparator();
    return QObject::eventFilter(watched, event);
}
