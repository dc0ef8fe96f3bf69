// The name the save dialog proposes for a recording: "adcview-YYYYMMDD-HHMMSS.csv", the local
// date and time of an instant, as the rows write it. Free of widgets.
#pragma once

#include <QString>
#include <cstdint>

QString RecordFileName(std::int64_t wallMs);
