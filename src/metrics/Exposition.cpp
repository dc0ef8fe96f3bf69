#include "Exposition.h"

#include "core/Volts.h"

namespace {
class TPage {
  public:
    void Family(const char *name, const char *type, const char *help) {
        text += "# HELP ";
        text += name;
        text += ' ';
        text += help;
        text += "\n# TYPE ";
        text += name;
        text += ' ';
        text += type;
        text += '\n';
    }
    // name{labels} value, where labels is empty or `key="value",...` already escaped.
    void Sample(const char *name, const QByteArray &labels, const QByteArray &value) {
        text += name;
        if (!labels.isEmpty()) {
            text += '{';
            text += labels;
            text += '}';
        }
        text += ' ';
        text += value;
        text += '\n';
    }
    QByteArray text;
};

QByteArray Number(std::uint64_t value) {
    return QByteArray::number(static_cast<qulonglong>(value));
}

QByteArray ChannelLabel(int channel) {
    return "channel=\"" + QByteArray::number(channel) + '"';
}

QByteArray ExactVolts(std::uint64_t countSum) {
    return FixedVolts(countSum * TenthMicrovoltsPerCount, 7, QLatin1Char('.')).toLatin1();
}

// Unix time in seconds with the milliseconds as decimals, from the integer, never rounded.
QByteArray Seconds(std::int64_t wallMs) {
    const QByteArray ms = QByteArray::number(wallMs % 1000).rightJustified(3, '0');
    return QByteArray::number(wallMs / 1000) + '.' + ms;
}
} // namespace

QByteArray EscapedLabelValue(const QString &value) {
    QByteArray escaped;
    const QByteArray utf8 = value.toUtf8();
    escaped.reserve(utf8.size());
    for (const char c : utf8) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

QByteArray ExpositionText(const TMetricsSnapshot &numbers, const TDeviceLabels &labels) {
    TPage page;
    page.text.reserve(2048);
    page.Family("adcview_scans_total", "counter", "Scans of the device, good and failed.");
    page.Sample("adcview_scans_total", {}, Number(numbers.scans));
    page.Family("adcview_scan_failures_total", "counter", "Scans the device library failed.");
    page.Sample("adcview_scan_failures_total", {}, Number(numbers.failedScans));
    page.Family("adcview_rows_written_total", "counter", "Rows written to the output.");
    page.Sample("adcview_rows_written_total", {}, Number(numbers.rowsWritten));
    if (numbers.scans > 0) {
        page.Family("adcview_last_scan_timestamp_seconds", "gauge",
                    "Unix time of the last scan, good or failed.");
        page.Sample("adcview_last_scan_timestamp_seconds", {}, Seconds(numbers.lastScanWallMs));
        page.Family("adcview_last_scan_error_code", "gauge",
                    "The device library's code for the last scan: 0 when it was good.");
        page.Sample("adcview_last_scan_error_code", {}, Number(numbers.lastError));
    }
    if (numbers.goodReadings > 0) {
        page.Family("adcview_channel_volts", "gauge", "The latest good reading in volts.");
        for (int channel = 0; channel < ChannelCount; ++channel)
            page.Sample("adcview_channel_volts", ChannelLabel(channel),
                        ExactVolts(numbers.lastCounts[channel]));
        page.Family("adcview_channel_raw", "gauge",
                    "The latest good reading's count (0 to 65535).");
        for (int channel = 0; channel < ChannelCount; ++channel)
            page.Sample("adcview_channel_raw", ChannelLabel(channel),
                        Number(numbers.lastCounts[channel]));
        page.Family("adcview_reading_volts", "summary",
                    "Good readings in volts: their exact sum and their number.");
        for (int channel = 0; channel < ChannelCount; ++channel) {
            page.Sample("adcview_reading_volts_sum", ChannelLabel(channel),
                        ExactVolts(numbers.countSums[channel]));
            page.Sample("adcview_reading_volts_count", ChannelLabel(channel),
                        Number(numbers.goodReadings));
        }
    }
    page.Family("adcview_device_info", "gauge", "The device logged and the program's version.");
    page.Sample("adcview_device_info",
                "slot=\"" + EscapedLabelValue(labels.slot) + "\",product_id=\"" +
                    EscapedLabelValue(labels.productId) + "\",device=\"" +
                    EscapedLabelValue(labels.device) + "\",version=\"" +
                    EscapedLabelValue(labels.version) + '"',
                "1");
    return page.text;
}
