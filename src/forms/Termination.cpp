#include "Termination.h"

#include <QCoreApplication>

namespace {
bool Requested = false;
}

void RequestTerminate() {
    Requested = true;
    // Once the loop runs, a request ends it as Qt's own quit does.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TerminateRequested() {
    return Requested;
}

void ClearTerminateRequest() {
    Requested = false;
}
