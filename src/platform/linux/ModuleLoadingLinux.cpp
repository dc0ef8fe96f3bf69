#include "platform/ModuleLoading.h"

#include <dlfcn.h>

// A bare name: the loader searches the program's RUNPATH, where its private libraries are
// (the build folder's, or lib/adcview when installed).
void *ModuleFunction(const char *module, const char *name, QString *reason) {
    void *handle = ::dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *reason = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    void *function = ::dlsym(handle, name);
    if (!function)
        *reason = QString::fromLocal8Bit(::dlerror());
    return function;
}
