// Re-reading the decimal separator when Qt announces changed regional settings.

#include "MainUnit/DecimalSeparator.h"
#include "MainUnit/RegionalSettings.h"

#include <QtTest>

namespace {
const QLocale German(QLocale::German, QLocale::Germany);
} // namespace

class RegionalSettingsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The separator outlives a single test, so it is put back to the C locale's point first.
    void init() { ReadDecimalSeparator(QLocale::c()); }

    void localeChangeEventRereads();
};

void RegionalSettingsTest::localeChangeEventRereads() {
    RegionalSettingsWatcher watcher;
    // Starts from a comma, so the point expected below proves a re-read; from init()'s point the
    // test would pass without one.
    ReadDecimalSeparator(German);
    QCOMPARE(CurrentDecimalSeparator(), QLatin1Char(','));
    QEvent change(QEvent::LocaleChange);
    // sendEvent delivers before it returns, so the separator can be checked without running an
    // event loop.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCOMPARE(CurrentDecimalSeparator(), QLocale::system().decimalPoint().front());
    QCOMPARE(CurrentDecimalSeparator(), QLatin1Char('.')); // the tests run in C.UTF-8
}

QTEST_MAIN(RegionalSettingsTest)
#include "test_regional_settings.moc"
