#include "platform/Platform.h"

#include "SettingChangeListener.h"

#include <QFont>

void PreparePlatform() {}

QStringList DesignedFaceSubstitutes() {
    // "MS Sans Serif" is a bitmap face, which Qt's font database leaves out; its outline successor
    // comes with every Windows. Liberation Sans, close in metrics, where neither is known (Wine).
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")};
}

// Windows' "MS Sans Serif" is a bitmap face, which Qt leaves out, so Qt draws its outline
// successor. Wine ships one of its own, a TrueType file holding bitmaps only, which has no glyphs
// at most sizes. Asking for the successor by name keeps one outline face at every size on both.
QString FormFace(const QString &) {
    return DesignedFaceSubstitutes().constFirst();
}

void SubstituteDesignedFace(const QString &family) {
    QStringList substitutes = DesignedFaceSubstitutes();
    substitutes.removeAll(family);
    QFont::insertSubstitutions(family, substitutes);
}

void ListenForRegionalSettings(QObject *owner, RegionChanged changed) {
    new SettingChangeListener(std::move(changed), owner);
}
