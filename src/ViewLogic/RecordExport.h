// A span of recordings saved as a recording of its own. Free of widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Writes the header and every row line of `paths` whose time lies in [fromMs, untilMs), the
// lines' bytes unchanged (the text is not kept in memory: the files are read again), in time
// order as the timeline has them; whole or not at all (false with the reason, no file left).
// Each line ends in "\n" as the recorder writes it; a cut last line is not a row and is left out.
bool ExportRows(const QStringList &paths, std::int64_t fromMs, std::int64_t untilMs,
                const QString &outPath, QString *reason);
