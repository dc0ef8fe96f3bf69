// The metrics in the text format a Prometheus server scrapes (version 0.0.4). Free of the server:
// a snapshot in, the page out.
#pragma once

#include "MetricsState.h"

#include <QByteArray>
#include <QString>

inline constexpr char ExpositionContentType[] = "text/plain; version=0.0.4; charset=utf-8";

QByteArray ExpositionText(const TMetricsSnapshot &numbers, const TDeviceLabels &labels);

// A label's value between its double quotes: backslash, double quote and line feed escaped.
QByteArray EscapedLabelValue(const QString &value);
