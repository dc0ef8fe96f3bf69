// What adcview does differently on each system it runs on. Each system's answers live in a folder
// of its own (linux/, windows/), and the build compiles the one for its target.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Called first in main(), before the application object exists.
void PreparePlatform();

// The faces that stand in for the designed "MS Sans Serif" where the font database lacks it, in
// order of preference.
QStringList DesignedFaceSubstitutes();

// The face the forms ask for: the designed one where the font system draws it (or a stand-in) at
// every size, else its outline successor.
QString FormFace(const QString &designed);

// Makes the font system draw family, where it lacks it, with the first of DesignedFaceSubstitutes()
// it has. Called once the application object exists, before the first text in family is laid out.
void SubstituteDesignedFace(const QString &family);

// Listens, for as long as owner lives, for announcements of changed regional settings that Qt
// does not pass on as QEvent::LocaleChange, and calls changed with the decimal separator as the
// new settings give it (possibly longer than one character).
using RegionChanged = std::function<void(const QString &decimalSeparator)>;
void ListenForRegionalSettings(QObject *owner, RegionChanged changed);

// Whether user input (a key, a mouse button) has reached the program that its event loop has not
// yet handled. Used to hold a poll tick back behind it; false where the one turn every tick is
// held for already lets the event loop handle such input.
bool UserInputWaiting();
