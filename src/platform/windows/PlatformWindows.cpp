#include "platform/Platform.h"

#include "SettingChangeListener.h"

void PreparePlatform() {}

QString DesignedFaceSubstitute() {
    return {}; // "MS Sans Serif" is one of Windows' own faces
}

void ListenForRegionalSettings(QObject *owner, RegionChanged changed) {
    new SettingChangeListener(std::move(changed), owner);
}
