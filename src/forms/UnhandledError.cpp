/*
 * Runs a handler so that what it throws ends in a message box instead of reaching the caller.
 */
#include "UnhandledError.h"

#include <QMessageBox>
#include <QString>
#include <exception>

namespace {
void Report(QWidget *parent, const QString &what) {
    QMessageBox::critical(parent, QStringLiteral("adcview"),
                          QStringLiteral("Unexpected error: ") + what);
}
} // namespace

void RunGuarded(QWidget *parent, const std::function<void()> &handler,
                const std::function<void()> &onFailure) {
    QString what;
    try {
        handler();
        return;
    } catch (const std::exception &error) {
        what = QString::fromLocal8Bit(error.what());
    } catch (...) {
        what = QStringLiteral("unknown failure");
    }
    // Called before the box, which is modal and keeps events running until closed; it stands
    // outside the try, so its own exceptions are not caught here.
    if (onFailure)
        onFailure();
    Report(parent, what);
}
