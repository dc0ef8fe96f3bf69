// A file that is not a recording, said in one sentence for a message box.
#pragma once

#include "core/RecordReader.h"

#include <QString>

// "run.csv, line 3: expected a count of 0 to 65535 in column 3 (ch0_counts), found 70000."
QString RecordProblemText(const QString &path, const TRecordProblem &problem);
