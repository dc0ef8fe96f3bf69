// Teaches fontconfig that a family it lacks is to be drawn with other families, first found first.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The configuration that makes fontconfig put preferred, in order, right after family (bound as
// strongly as family itself) wherever a pattern names family.
QByteArray FontconfigAliasRule(const QString &family, const QStringList &preferred);

// Adds that rule to the configuration in use, once per family; false where fontconfig is not
// loaded or refused the rule.
bool AddFontconfigAlias(const QString &family, const QStringList &preferred);
