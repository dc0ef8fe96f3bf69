// The metrics in the text format a Prometheus server scrapes (version 0.0.4). Free of the server:
// a snapshot in, the page out.
#pragma once

#include "MetricsState.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

inline constexpr char ExpositionContentType[] = "text/plain; version=0.0.4; charset=utf-8";

QByteArray ExpositionText(const TMetricsSnapshot &numbers, const TDeviceLabels &labels);

// The same in parts, for a server that makes the page often: the device's lines, fixed for a
// run, made once; the page (replacing text) made from the numbers and those lines.
std::string DeviceInfoText(const TDeviceLabels &labels);
void WriteExposition(std::string &text, const TMetricsSnapshot &numbers,
                     std::string_view deviceInfo);

// A label's value between its double quotes: backslash, double quote and line feed escaped.
QByteArray EscapedLabelValue(const QString &value);
