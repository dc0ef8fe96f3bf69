// What the bars tell a screen reader as readings arrive, and that an unchanged reading is not
// announced again (each description change is an event on the accessibility bus). Qt sends these
// events only while its AT-SPI bridge is on: this runs on X with a D-Bus session.

#include "MainUnit/MainUnit.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

namespace {
std::array<std::uint16_t, 2> Scanned{};
QList<QObject *> DescriptionChanges;

void RecordUpdate(QAccessibleEvent *event) {
    if (event->type() == QAccessible::DescriptionChanged)
        DescriptionChanges.append(event->object());
}

void ScriptCounts(std::uint16_t channel0, std::uint16_t channel1) {
    Scanned = {channel0, channel1};
    Korvex().scan = [](std::uint32_t, std::uint16_t *counts) {
        counts[0] = Scanned[0];
        counts[1] = Scanned[1];
        return 0u;
    };
}

QString Accessible(QObject *object, QAccessible::Text text) {
    return QAccessible::queryAccessibleInterface(object)->text(text);
}

double AccessibleValue(QObject *object) {
    return QAccessible::queryAccessibleInterface(object)
        ->valueInterface()
        ->currentValue()
        .toDouble();
}
} // namespace

class AccessibleReadingsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase() {
        // QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set; the bridge starts once the bus is there.
        QDBusConnection::sessionBus().interface()->startService(QStringLiteral("org.a11y.Bus"));
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    }
    void init() {
        ResetProgramState();
        ScriptAutoDevice(0, 0x8070);
        DescriptionChanges.clear();
        QAccessible::installUpdateHandler(&RecordUpdate);
        QAccessible::setActive(true);
    }
    void cleanup() { QAccessible::installUpdateHandler(nullptr); }

    void barsNameTheirChannel();
    void barsCarryTheReading();
    void unchangedReadingIsNotAnnouncedAgain();
};

void AccessibleReadingsTest::barsNameTheirChannel() {
    TMainForm form;
    for (int channel = 0; channel < 2; ++channel) {
        const QString name = QStringLiteral("Ch %1").arg(channel);
        QCOMPARE(Accessible(CountBars[channel], QAccessible::Name),
                 name + QStringLiteral(" count"));
        QCOMPARE(Accessible(CountBars[channel], QAccessible::Description), name);
        QCOMPARE(Accessible(VoltLabels[channel], QAccessible::Name), name);
        QCOMPARE(AccessibleValue(CountBars[channel]), 0.0);
    }
}

void AccessibleReadingsTest::barsCarryTheReading() {
    TMainForm form;
    ScriptCounts(0x8000, 0xFFFF);
    form.ADPollTimeTimer(nullptr);
    QCOMPARE(Accessible(CountBars[0], QAccessible::Description),
             QStringLiteral("Ch 0: 8000 Counts, 2.0500 Volts"));
    QCOMPARE(Accessible(CountBars[1], QAccessible::Description),
             QStringLiteral("Ch 1: FFFF Counts, 4.1000 Volts"));
    QCOMPARE(AccessibleValue(CountBars[0]), double(0x8000));
    QCOMPARE(AccessibleValue(CountBars[1]), double(0xFFFF));
    for (int channel = 0; channel < 2; ++channel)
        QCOMPARE(Accessible(VoltLabels[channel], QAccessible::Name), VoltLabels[channel]->text());
}

void AccessibleReadingsTest::unchangedReadingIsNotAnnouncedAgain() {
    TMainForm form;
    DescriptionChanges.clear(); // the rows' own, as they were built
    ScriptCounts(0x1000, 0x2000);
    form.ADPollTimeTimer(nullptr);
    QCOMPARE(DescriptionChanges, (QList<QObject *>{CountBars[0], CountBars[1]}));

    DescriptionChanges.clear();
    form.ADPollTimeTimer(nullptr); // the same counts
    QVERIFY(DescriptionChanges.isEmpty());

    ScriptCounts(0x1000, 0x2001); // channel 1 moves by one count
    form.ADPollTimeTimer(nullptr);
    QCOMPARE(DescriptionChanges, (QList<QObject *>{CountBars[1]}));
    QCOMPARE(Accessible(CountBars[1], QAccessible::Description),
             QStringLiteral("Ch 1: 2001 Counts, 0.5120 Volts"));
}

QTEST_MAIN(AccessibleReadingsTest)
#include "test_accessible_readings.moc"
