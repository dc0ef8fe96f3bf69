/*
 * Puts the parser's problem into one sentence, naming the file without its folders.
 */
#include "RecordProblemText.h"

#include <QFileInfo>

QString RecordProblemText(const QString &path, const TRecordProblem &problem) {
    return QStringLiteral("%1, line %2: expected %3, found %4.")
        .arg(QFileInfo(path).fileName())
        .arg(problem.line)
        .arg(problem.expected, problem.found);
}
