#include "FontconfigAlias.h"

#include <QSet>

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

namespace {
// Fontconfig is looked up among the libraries already loaded (Qt's font database uses it), not
// linked: a library of the program's own goes on the list along which the loader looks up every
// symbol that it binds at start-up, most of them Qt's, and makes each lookup longer.
template <typename Function> Function *LoadedFunction(const char *name) {
    return reinterpret_cast<Function *>(dlsym(RTLD_DEFAULT, name));
}
} // namespace

QByteArray FontconfigAliasRule(const QString &family, const QStringList &preferred) {
    QString rule = QStringLiteral("<?xml version=\"1.0\"?>\n"
                                  "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                  "<fontconfig><alias binding=\"same\"><family>") +
                   family.toHtmlEscaped() + QStringLiteral("</family><prefer>");
    for (const QString &face : preferred)
        rule += QStringLiteral("<family>") + face.toHtmlEscaped() + QStringLiteral("</family>");
    rule += QStringLiteral("</prefer></alias></fontconfig>\n");
    return rule.toUtf8();
}

bool AddFontconfigAlias(const QString &family, const QStringList &preferred) {
    static QSet<QString> added;
    if (added.contains(family))
        return true;
    auto *current = LoadedFunction<decltype(FcConfigGetCurrent)>("FcConfigGetCurrent");
    auto *parse =
        LoadedFunction<decltype(FcConfigParseAndLoadFromMemory)>("FcConfigParseAndLoadFromMemory");
    if (!current || !parse)
        return false;
    const QByteArray rule = FontconfigAliasRule(family, preferred);
    // The configuration Qt's font database uses: the current one, loaded here if Qt has not yet.
    if (!parse(current(), reinterpret_cast<const FcChar8 *>(rule.constData()), FcFalse))
        return false;
    added.insert(family);
    return true;
}
