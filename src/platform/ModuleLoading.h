// Loading a part of the program that only some runs need, so that the others load none of its
// libraries: a module found where the program's own libraries are.
#pragma once

#include <QString>

// The function `name` of the module (loaded once, kept loaded), or null with the reason.
void *ModuleFunction(const char *module, const char *name, QString *reason);
