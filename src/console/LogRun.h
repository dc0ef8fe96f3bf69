// One unattended run: ticks on fixed deadlines, a row per tick into the output (rotated at
// local boundaries when asked), until the count, the duration or a stop request ends it.
#pragma once

#include "LogOptions.h"
#include "LogReport.h"
#include "core/DeviceTypes.h"

// The exit status: 0 when the run ended as asked, otherwise why it could not go on.
int RunLog(const TLogOptions &options, TDeviceIndex device, const QString &deviceText,
           TLogReport &report);
