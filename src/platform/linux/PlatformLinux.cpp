#include "platform/Platform.h"

#include "DesktopRegionListener.h"
#include "FontconfigAlias.h"

#include <QFont>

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

QString FormFace(const QString &designed) {
    return designed; // fontconfig gives the stand-in where the face is missing
}

void SubstituteDesignedFace(const QString &family) {
    // Told to fontconfig rather than to Qt (QFont::insertSubstitutions): for a family its font
    // database lacks, Qt asks fontconfig for that family's fallbacks (a sort of every installed
    // font) before it tries its own substitutes, and with a substitute in the request it sorts them
    // all again for the face it settles on. With the substitutes among fontconfig's preferences,
    // the first sort already puts them first and the second one is not needed.
    if (!AddFontconfigAlias(family, DesignedFaceSubstitutes()))
        QFont::insertSubstitutions(family, DesignedFaceSubstitutes());
}

// Qt's X11 event loop reads the X events that came during a tick in the turn after it: the one
// turn every poll tick is held for is enough (the X queue itself is Qt's own).
bool UserInputWaiting() {
    return false;
}

void ListenForRegionalSettings(QObject *owner, RegionChanged changed) {
    new DesktopRegionListener(std::move(changed), owner);
}
