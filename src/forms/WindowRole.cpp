#include "WindowRole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {
QAccessibleInterface *PlainWindowFactory(const QString &className, QObject *object) {
    // Called for each class up the hierarchy: a derived window arrives here as "QWidget" last.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    return widget->isWindow() ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
}
} // namespace

void PresentPlainWindowsAsWindows() {
    static const bool installed = [] {
        QAccessible::installFactory(PlainWindowFactory);
        return true;
    }();
    (void)installed;
}
