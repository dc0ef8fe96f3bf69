// One unattended run: ticks on fixed deadlines, a row per tick into the output (rotated at
// local boundaries when asked), until the count, the duration or a stop request ends it.
#pragma once

#include "LogObserver.h"
#include "LogOptions.h"
#include "LogReport.h"
#include "core/DeviceTypes.h"

// The exit status: 0 when the run ended as asked, otherwise why it could not go on. The
// observer, when given, hears of every scan after its row.
int RunLog(const TLogOptions &options, TDeviceIndex device, const QString &deviceText,
           TLogReport &report, TLogObserver *observer = nullptr);
