/*
 * Formats readings as lines of CSV text. CsvRow joins its fields in the order CsvHeader names
 * them, so the two must change together; the header spells out two channels, while the rows follow
 * ChannelCount. The caller supplies the time text, which LocalIsoTime can make by looking up the
 * offset and leaving the layout to IsoTime.
 */
#include "CsvRow.h"

#include "core/Volts.h"
#include "platform/LocalTime.h"

#include <QDateTime>
#include <QStringList>

namespace {
// Digits of a non-negative number, zero-padded on the left to width.
QString Padded(std::int64_t value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
} // namespace

QByteArray CsvHeader() {
    return QByteArrayLiteral("time,elapsed_s,ch0_counts,ch0_volts,ch1_counts,ch1_volts,error\n");
}

QString CsvField(const QString &text) {
    const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quoted)
        return text;
    QString doubled = text;
    // Doubled before the outer quotes are added, which must stay single: a"b becomes "a""b".
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// Qt writes local time in ISO form without the offset, and an offset of zero as "Z": the text is
// put together here from the parts instead. QString::arg with a width formats as the C locale.
QString IsoTime(std::int64_t wallMs, int offsetSeconds) {
    const QDateTime local =
        QDateTime::fromMSecsSinceEpoch(wallMs, Qt::OffsetFromUTC, offsetSeconds);
    const QDate date = local.date();
    const QTime time = local.time();
    // The sign is split off before dividing, or both parts would come out negative. An offset of
    // -12600 s is -210 minutes, written as "-", then 210 / 60 = 03 and 210 % 60 = 30.
    const int offsetMinutes = offsetSeconds / 60;
    const int offset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return Padded(date.year(), 4) + QLatin1Char('-') + Padded(date.month(), 2) + QLatin1Char('-') +
           Padded(date.day(), 2) + QLatin1Char('T') + Padded(time.hour(), 2) + QLatin1Char(':') +
           Padded(time.minute(), 2) + QLatin1Char(':') + Padded(time.second(), 2) +
           QLatin1Char('.') + Padded(time.msec(), 3) + QLatin1Char(offsetMinutes < 0 ? '-' : '+') +
           Padded(offset / 60, 2) + QLatin1Char(':') + Padded(offset % 60, 2);
}

QString LocalIsoTime(std::int64_t wallMs) {
    return IsoTime(wallMs, LocalOffsetSeconds(wallMs));
}

QString ElapsedSeconds(std::int64_t elapsedNs) {
    // Cut, not rounded: 12345999999 ns is 12345 ms and gives "12.345".
    const std::int64_t ms = elapsedNs > 0 ? elapsedNs / 1'000'000 : 0;
    return QString::number(ms / 1000) + QLatin1Char('.') + Padded(ms % 1000, 3);
}

QByteArray CsvRow(const QString &time, std::int64_t elapsedNs, const TReading &reading) {
    QStringList fields{CsvField(time), ElapsedSeconds(elapsedNs)};
    for (int channel = 0; channel < ChannelCount; ++channel) {
        // Two empty fields for each channel keep the error in its own column: a failed scan at one
        // second ends in "1.000,,,,," and the code.
        if (reading.error != 0) {
            fields << QString() << QString();
            continue;
        }
        const std::uint16_t count = reading.counts[static_cast<std::size_t>(channel)];
        fields << QString::number(count) << FixedVolts(TenthMicrovolts(count), 7, QLatin1Char('.'));
    }
    // A good reading leaves this field empty instead of writing 0.
    fields << (reading.error != 0 ? QString::number(reading.error) : QString());
    return (fields.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
}
