// The reading text of every count on both channels, against a reference computed another way.

#include "ReadingText.h"

#include <QtTest>

namespace {
// The volts figure in units of 6.25 uV (a sixteenth of a tenth of a millivolt), where one count
// is ten units: the step, the half-up rounding and the digits follow from there.
QString ReferenceVolts(std::uint16_t count, QChar separator) {
    const std::uint64_t units = std::uint64_t(count) * 10;
    // The step is 10 mV from 1 V (160'000 units) up, 1 mV from 0.1 V up and 0.1 mV below that,
    // chosen from the value before rounding.
    const std::uint64_t step = units >= 160'000 ? 1'600 : units >= 16'000 ? 160 : 16;
    // Adding half a step before the whole-number division sends a tie upwards: count 16400 is
    // 164'000 units, (328'000 + 1'600) / 3'200 gives 103 steps, so 1.0300 and not 1.0200.
    const std::uint64_t rounded = (2 * units + step) / (2 * step) * step;
    const std::uint64_t tenThousandths = rounded / 16;
    // Zero-padding to five digits keeps the whole volts in the first one: 28 becomes 00028 and
    // then 0.0028. The highest count gives 41000, so there is never a sixth digit.
    const QString digits = QStringLiteral("%1").arg(tenThousandths, 5, 10, QLatin1Char('0'));
    return digits.left(1) + separator + digits.mid(1);
}

QString Reference(int channel, std::uint16_t count, QChar separator) {
    return QStringLiteral("Ch %1: %2 Counts, %3 Volts")
        .arg(channel)
        .arg(QString::number(count, 16).toUpper().rightJustified(4, QLatin1Char('0')))
        .arg(ReferenceVolts(count, separator));
}
} // namespace

class ReadingTextTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void examples_data();
    void examples();
    void everyCountMatchesTheReference();
};

void ReadingTextTest::examples_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("Ch 0: 0000 Counts, 0.0000 Volts");
    QTest::newRow("1") << 1 << QStringLiteral("Ch 0: 0001 Counts, 0.0001 Volts");
    QTest::newRow("2") << 2 << QStringLiteral("Ch 0: 0002 Counts, 0.0001 Volts");
    QTest::newRow("16") << 16 << QStringLiteral("Ch 0: 0010 Counts, 0.0010 Volts");
    QTest::newRow("20") << 20 << QStringLiteral("Ch 0: 0014 Counts, 0.0013 Volts");
    QTest::newRow("44") << 44 << QStringLiteral("Ch 0: 002C Counts, 0.0028 Volts");
    QTest::newRow("1617") << 1617 << QStringLiteral("Ch 0: 0651 Counts, 0.1010 Volts");
    // 159'990 units is still under 1 V, so the 1 mV step applies and the rounding itself reaches
    // 1.0000.
    QTest::newRow("15999") << 15999 << QStringLiteral("Ch 0: 3E7F Counts, 1.0000 Volts");
    QTest::newRow("16400") << 16400 << QStringLiteral("Ch 0: 4010 Counts, 1.0300 Volts");
    QTest::newRow("32767") << 32767 << QStringLiteral("Ch 0: 7FFF Counts, 2.0500 Volts");
    QTest::newRow("32768") << 32768 << QStringLiteral("Ch 0: 8000 Counts, 2.0500 Volts");
    QTest::newRow("65535") << 65535 << QStringLiteral("Ch 0: FFFF Counts, 4.1000 Volts");
}

void ReadingTextTest::examples() {
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(ReadingText(0, static_cast<std::uint16_t>(count), QLatin1Char('.')), text);
}

void ReadingTextTest::everyCountMatchesTheReference() {
    // These two expected texts are written out, so channel 1 and the comma are also checked
    // without the reference.
    QCOMPARE(ReadingText(1, 65535, QLatin1Char('.')),
             QStringLiteral("Ch 1: FFFF Counts, 4.1000 Volts"));
    QCOMPARE(ReadingText(0, 32768, QLatin1Char(',')),
             QStringLiteral("Ch 0: 8000 Counts, 2,0500 Volts"));
    for (const QChar separator : {QChar(u'.'), QChar(u','), QChar(0x066B)})
        for (int channel = 0; channel < 2; ++channel)
            for (std::uint32_t count = 0; count <= 65535; ++count) {
                // The loop counts in 32 bits because a 16-bit counter would wrap from 65535 to 0
                // and never end; the cast loses nothing in this range.
                const auto value = static_cast<std::uint16_t>(count);
                const QString text = ReadingText(channel, value, separator);
                if (text != Reference(channel, value, separator))
                    QFAIL(qPrintable(text + QStringLiteral(" for count ") +
                                     QString::number(count)));
                // The text before the figure, such as "Ch 0: FFFF Counts, ", is 19 characters long
                // and the figure takes 6. VoltsText is given no channel, so checking it on channel
                // 0 is enough.
                if (channel == 0 && VoltsText(value, separator) != text.mid(19, 6))
                    QFAIL(qPrintable(QStringLiteral("volts figure of ") + QString::number(count)));
            }
}

QTEST_APPLESS_MAIN(ReadingTextTest)
#include "test_reading_text.moc"
