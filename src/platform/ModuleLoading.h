// Loading a part of the program that only some runs need, so that the others load none of its
// libraries: a module in a folder given relative to the program's own.
#pragma once

#include <QString>
#include <QStringList>

// The function `name` of the module, from the first of the folders that holds it (loaded once,
// kept loaded), or null with the reason.
void *ModuleFunction(const QString &module, const QStringList &foldersFromProgram, const char *name,
                     QString *reason);
