#include "platform/Platform.h"

#include "SettingChangeListener.h"

#include <QFont>

void PreparePlatform() {}

QStringList DesignedFaceSubstitutes() {
    // "MS Sans Serif" is a bitmap face, which Qt's font database leaves out; its outline successor
    // comes with every Windows. Liberation Sans, close in metrics, where neither is known (Wine).
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans")};
}

void SubstituteDesignedFace(const QString &family) {
    QFont::insertSubstitutions(family, DesignedFaceSubstitutes());
}

void ListenForRegionalSettings(QObject *owner, RegionChanged changed) {
    new SettingChangeListener(std::move(changed), owner);
}
