#include "platform/ModuleLoading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

// By a full path from the program's real place (not the loader's search): the sanitizers'
// runtime stands between the program and dlopen, and the program's RUNPATH would not apply.
void *ModuleFunction(const QString &module, const QStringList &foldersFromProgram, const char *name,
                     QString *reason) {
    const QDir programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    QString path;
    for (const QString &folder : foldersFromProgram) {
        path = QDir::cleanPath(programFolder.filePath(folder + QLatin1Char('/') + module));
        if (QFileInfo::exists(path))
            break;
    }
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *reason = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    void *function = ::dlsym(handle, name);
    if (!function)
        *reason = QString::fromLocal8Bit(::dlerror());
    return function;
}
