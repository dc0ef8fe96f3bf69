// The text of a channel row: the designed table, every count against a reference computed in
// decimal strings, and the decimal separator.

#include "MainUnit/DecimalSeparator.h"
#include "MainUnit/ReadingText.h"

#include <QtTest>
#include <string>

namespace {
// The volts figure by decimal-string arithmetic: the exact voltage count x 0.0000625 written out
// with its seven decimals, cut to the step's digits and rounded half up by carrying through them.
std::string ReferenceVolts(unsigned count) {
    std::string digits = std::to_string(count * 625u); // tenths of a microvolt
    digits.insert(0, 8 - std::min<std::size_t>(8, digits.size()), '0');
    // digits: one units digit, then seven decimals.
    const bool oneVoltOrMore = digits[0] != '0';
    const bool tenthOrMore = digits[1] != '0';
    const std::size_t kept = oneVoltOrMore ? 3 : tenthOrMore ? 4 : 5; // units + 2, 3 or 4 decimals
    std::string figure = digits.substr(0, kept);
    if (digits[kept] >= '5') {
        std::size_t at = figure.size();
        while (at > 0) {
            --at;
            if (figure[at] == '9') {
                figure[at] = '0';
            } else {
                ++figure[at];
                break;
            }
        }
    }
    figure.resize(5, '0');
    return figure.substr(0, 1) + "." + figure.substr(1);
}
} // namespace

class ReadingTextTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void designedTable_data();
    void designedTable();
    void everyCountAgainstReference();
    void separators_data();
    void separators();
    void separatorReadFromLocale();
};

void ReadingTextTest::designedTable_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << 0 << "Ch 0: 0000 Counts, 0.0000 Volts";
    QTest::newRow("below a step rounds up") << 0 << 1 << "Ch 0: 0001 Counts, 0.0001 Volts";
    QTest::newRow("less than half is cut") << 0 << 2 << "Ch 0: 0002 Counts, 0.0001 Volts";
    QTest::newRow("zeros fill") << 0 << 16 << "Ch 0: 0010 Counts, 0.0010 Volts";
    QTest::newRow("exact half up") << 0 << 20 << "Ch 0: 0014 Counts, 0.0013 Volts";
    QTest::newRow("exact half, double below") << 0 << 44 << "Ch 0: 002C Counts, 0.0028 Volts";
    QTest::newRow("three significant digits") << 0 << 1617 << "Ch 0: 0651 Counts, 0.1010 Volts";
    QTest::newRow("carry into units") << 0 << 15999 << "Ch 0: 3E7F Counts, 1.0000 Volts";
    QTest::newRow("half at third digit") << 0 << 16400 << "Ch 0: 4010 Counts, 1.0300 Volts";
    QTest::newRow("32767") << 0 << 32767 << "Ch 0: 7FFF Counts, 2.0500 Volts";
    QTest::newRow("32768") << 0 << 32768 << "Ch 0: 8000 Counts, 2.0500 Volts";
    QTest::newRow("largest") << 0 << 65535 << "Ch 0: FFFF Counts, 4.1000 Volts";
    QTest::newRow("channel 1") << 1 << 65535 << "Ch 1: FFFF Counts, 4.1000 Volts";
    QTest::newRow("hex upper case") << 1 << 0xABCD << "Ch 1: ABCD Counts, 2.7500 Volts";
}

void ReadingTextTest::designedTable() {
    QFETCH(int, channel);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(ReadingText(channel, static_cast<std::uint16_t>(count), QLatin1Char('.')), text);
}

void ReadingTextTest::everyCountAgainstReference() {
    for (unsigned count = 0; count <= 65535; ++count) {
        const QString volts = VoltsText(static_cast<std::uint16_t>(count), QLatin1Char('.'));
        const std::string expected = ReferenceVolts(count);
        if (volts.toStdString() != expected)
            QFAIL(qPrintable(QStringLiteral("count %1: %2, expected %3")
                                 .arg(count)
                                 .arg(volts, QString::fromStdString(expected))));
        const QString hex = QStringLiteral("%1").arg(count, 4, 16, QLatin1Char('0')).toUpper();
        if (ReadingText(1, static_cast<std::uint16_t>(count), QLatin1Char('.')) !=
            QStringLiteral("Ch 1: ") + hex + QStringLiteral(" Counts, ") + volts +
                QStringLiteral(" Volts"))
            QFAIL(qPrintable(QStringLiteral("count %1: wrong text").arg(count)));
    }
}

void ReadingTextTest::separators_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("volts");
    QTest::newRow("point") << "."
                           << "2.0500";
    QTest::newRow("comma") << ","
                           << "2,0500";
    QTest::newRow("Arabic decimal separator")
        << QStringLiteral("\u066B") << QStringLiteral("2\u066B0500");
    QTest::newRow("longer than one character") << ",,"
                                               << "2.0500";
    QTest::newRow("unreadable (empty)") << ""
                                        << "2.0500";
}

void ReadingTextTest::separators() {
    QFETCH(QString, setting);
    QFETCH(QString, volts);
    QCOMPARE(VoltsText(32768, SeparatorFromSetting(setting)), volts);
}

void ReadingTextTest::separatorReadFromLocale() {
    ReadDecimalSeparator(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(ReadingText(0, 32768), QStringLiteral("Ch 0: 8000 Counts, 2,0500 Volts"));
    ReadDecimalSeparator(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(ReadingText(0, 32768), QStringLiteral("Ch 0: 8000 Counts, 2.0500 Volts"));
}

QTEST_APPLESS_MAIN(ReadingTextTest)
#include "test_reading_text.moc"
