#include "platform/Platform.h"

#include "DesktopRegionListener.h"

#include <QtGlobal>

void PreparePlatform() {
    // Without shared-memory images on X11: each repaint of the rows would otherwise first wait
    // for the X server to finish reading the last one, a round trip through Qt's reader thread
    // at every reading that costs more than sending so small a window's pixels over the socket.
    // A value the user set stays theirs.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

QStringList DesignedFaceSubstitutes() {
    // Closest in metrics of what Debian ships; fontconfig alone would pick DejaVu Sans, far wider.
    return {QStringLiteral("Liberation Sans")};
}

// On Linux the poll ticks keep the order Qt's X11 event loop gives them against input.
bool UserInputWaiting() {
    return false;
}

void ListenForRegionalSettings(QObject *owner, RegionChanged changed) {
    new DesktopRegionListener(std::move(changed), owner);
}
