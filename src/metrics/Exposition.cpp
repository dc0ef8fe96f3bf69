/*
 * Turns one metrics snapshot into a page of help, type and sample lines. WriteExposition clears
 * the caller's string and appends to it through TPage, a thin stream over that string; the
 * device's lines, made beforehand by DeviceInfoText, go last. Families without data yet are left
 * out: the scan time and error code need a scan, the readings need a good one. Numbers are written
 * from integers throughout, so no floating-point rounding touches them.
 */
#include "Exposition.h"

#include "core/Volts.h"

#include <charconv>
#include <string>
#include <string_view>

namespace {
// A family's help and type lines, joined when compiled: the page is made anew for each tick's
// numbers, and only the numbers change.
#define ADCVIEW_FAMILY(name, type, help) "# HELP " name " " help "\n# TYPE " name " " type "\n"

// Each text ends in the space that parts the labels from the value. With more channels than texts
// the array would still compile, its extra entries empty, so the assertion stops the build.
static_assert(ChannelCount == 2, "one label text per channel");
constexpr std::string_view ChannelLabels[ChannelCount] = {"{channel=\"0\"} ", "{channel=\"1\"} "};

// Appends to a std::string, each part a copy.
class TPage {
  public:
    explicit TPage(std::string &pageText) : text(pageText) {}

    // N counts the literal's closing zero byte, which must not reach the page.
    template <std::size_t N> TPage &operator<<(const char (&literal)[N]) {
        text.append(literal, N - 1);
        return *this;
    }
    TPage &operator<<(std::string_view part) {
        text.append(part);
        return *this;
    }
    TPage &operator<<(const QByteArray &part) {
        text.append(part.constData(), static_cast<std::size_t>(part.size()));
        return *this;
    }
    TPage &operator<<(std::uint64_t value) {
        // The largest 64-bit value, 18446744073709551615, has 20 digits, so the conversion cannot
        // run out of room and its error code is not looked at.
        char digits[20];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        text.append(digits, static_cast<std::size_t>(end - digits));
        return *this;
    }
    // A sample's value, then the end of its line.
    template <typename Value> void Line(const Value &value) { *this << value << "\n"; }

    // Exact volts for a sum of counts, all seven decimals: FixedVolts(..., 7, '.') in integers,
    // without its QString.
    void VoltsLine(std::uint64_t countSum) {
        const std::uint64_t tenthMicrovolts = countSum * TenthMicrovoltsPerCount;
        char decimals[8];
        // Filled from the last decimal backwards, which keeps the leading zeros: a fraction of 50
        // gives 0000050, where the plain number would read as .50.
        std::uint64_t fraction = tenthMicrovolts % TenthMicrovoltsPerVolt;
        for (int digit = 6; digit >= 0; --digit, fraction /= 10)
            decimals[digit] = static_cast<char>('0' + fraction % 10);
        decimals[7] = '\n';
        *this << tenthMicrovolts / TenthMicrovoltsPerVolt << ".";
        text.append(decimals, sizeof decimals);
    }

  private:
    std::string &text;
};

// Unix time in seconds with the milliseconds as decimals, from the integer, never rounded.
void WriteSeconds(TPage &page, std::int64_t wallMs) {
    const std::uint64_t ms = static_cast<std::uint64_t>(wallMs % 1000);
    // Puts back the zeros the number drops: 1700000000042 leaves 42 ms, gets one zero and reads
    // 1700000000.042; without it the decimals would be .42. The time must not be negative, since
    // both parts are cast to unsigned.
    const std::string_view padding = ms < 10 ? "00" : ms < 100 ? "0" : "";
    page << static_cast<std::uint64_t>(wallMs / 1000) << "." << padding << ms << "\n";
}
} // namespace

QByteArray EscapedLabelValue(const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    if (!utf8.contains('\\') && !utf8.contains('"') && !utf8.contains('\n'))
        return utf8;
    QByteArray escaped;
    escaped.reserve(utf8.size() + 8);
    // One pass over the bytes, so a backslash added here is not escaped again. The UTF-8 bytes of
    // non-ASCII characters are all 128 or more and cannot match the three.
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

std::string DeviceInfoText(const TDeviceLabels &labels) {
    std::string text;
    TPage(text) << ADCVIEW_FAMILY("adcview_device_info", "gauge",
                                  "The device logged and the program's version.")
                << "adcview_device_info{slot=\"" << EscapedLabelValue(labels.slot)
                << "\",product_id=\"" << EscapedLabelValue(labels.productId) << "\",device=\""
                << EscapedLabelValue(labels.device) << "\",version=\""
                << EscapedLabelValue(labels.version) << "\"} 1\n";
    return text;
}

// deviceInfo must not be a view of text itself, which is cleared before the view is read.
void WriteExposition(std::string &text, const TMetricsSnapshot &numbers,
                     std::string_view deviceInfo) {
    text.clear();
    TPage page(text);
    page << ADCVIEW_FAMILY("adcview_scans_total", "counter",
                           "Scans of the device, good and failed.")
         << "adcview_scans_total ";
    page.Line(numbers.scans);
    page << ADCVIEW_FAMILY("adcview_scan_failures_total", "counter",
                           "Scans the device library failed.")
         << "adcview_scan_failures_total ";
    page.Line(numbers.failedScans);
    page << ADCVIEW_FAMILY("adcview_rows_written_total", "counter", "Rows written to the output.")
         << "adcview_rows_written_total ";
    page.Line(numbers.rowsWritten);
    if (numbers.scans > 0) {
        page << ADCVIEW_FAMILY("adcview_last_scan_timestamp_seconds", "gauge",
                               "Unix time of the last scan, good or failed.")
             << "adcview_last_scan_timestamp_seconds ";
        WriteSeconds(page, numbers.lastScanWallMs);
        page << ADCVIEW_FAMILY("adcview_last_scan_error_code", "gauge",
                               "The device library's code for the last scan: 0 when it was good.")
             << "adcview_last_scan_error_code ";
        page.Line(std::uint64_t{numbers.lastError});
    }
    if (numbers.goodReadings > 0) {
        page << ADCVIEW_FAMILY("adcview_channel_volts", "gauge",
                               "The latest good reading in volts.");
        // The loop runs inside the family, not around the families: the format wants all samples
        // of a family together under its type line.
        for (int channel = 0; channel < ChannelCount; ++channel) {
            page << "adcview_channel_volts" << ChannelLabels[channel];
            page.VoltsLine(numbers.lastCounts[channel]);
        }
        page << ADCVIEW_FAMILY("adcview_channel_raw", "gauge",
                               "The latest good reading's count (0 to 65535).");
        for (int channel = 0; channel < ChannelCount; ++channel) {
            page << "adcview_channel_raw" << ChannelLabels[channel];
            page.Line(std::uint64_t{numbers.lastCounts[channel]});
        }
        page << ADCVIEW_FAMILY("adcview_reading_volts", "summary",
                               "Good readings in volts: their exact sum and their number.");
        for (int channel = 0; channel < ChannelCount; ++channel) {
            page << "adcview_reading_volts_sum" << ChannelLabels[channel];
            page.VoltsLine(numbers.countSums[channel]);
            // Both channels are given the same count, so a good reading has to add to each
            // channel's sum for sum over count to be the mean volts.
            page << "adcview_reading_volts_count" << ChannelLabels[channel];
            page.Line(numbers.goodReadings);
        }
    }
    page << deviceInfo;
}

// Makes the device's lines anew on each call; the temporary string outlives the call that views
// it.
QByteArray ExpositionText(const TMetricsSnapshot &numbers, const TDeviceLabels &labels) {
    std::string text;
    WriteExposition(text, numbers, DeviceInfoText(labels));
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
