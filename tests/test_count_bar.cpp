// The channel bar, drawn directly, looks exactly as the style sheet that first drew it.

#include "ChannelRows.h"

#include <QStyle>
#include <QStyleFactory>
#include <QtTest>
#include <memory>

namespace {
const char ReferenceStyle[] = "QProgressBar { border: 1px solid palette(mid); background-color: "
                              "palette(button); }"
                              "QProgressBar::chunk { background-color: #00FF00; }";
} // namespace

// Compares pixels instead of properties, and separately checks the attribute by which the bar
// promises Qt to paint its whole area.
class CountBarTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void drawsAsTheStyleSheet_data();
    void drawsAsTheStyleSheet();
    void staysOpaque();
};

void CountBarTest::drawsAsTheStyleSheet_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("value");
    // The values sit at the ends and next to rounding steps: 65535 / 300 is about 218.45, so 218
    // and 219 lie on either side of one pixel's share of 300, and 32767 and 32768 on either side
    // of the middle.
    for (const int width : {300, 516, 37})
        for (const int value : {0, 1, 2, 218, 219, 16383, 32767, 32768, 49151, 65534, 65535})
            QTest::addRow("%d wide at %d", width, value) << width << value;
}

void CountBarTest::drawsAsTheStyleSheet() {
    QFETCH(int, width);
    QFETCH(int, value);
    QWidget window;
    auto *reference = new QProgressBar(&window);
    reference->setStyleSheet(QString::fromLatin1(ReferenceStyle));
    // Held by its base type so that the braced list in the loop below has a single element type.
    QProgressBar *bar = new TCountBar(&window);
    for (QProgressBar *each : {reference, bar}) {
        each->setTextVisible(false);
        each->setRange(0, CountMaximum);
        each->setValue(value);
        each->setFixedSize(width, RowHeight);
    }
    bar->move(0, RowHeight);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The reference covers every pixel too; an opaque widget is grabbed without alpha.
    const QImage drawn = reference->grab().toImage();
    // Converting to RGB32 makes each pixel opaque. If the trip there and back changes nothing, no
    // pixel was translucent, and dropping alpha for the comparison hides no difference.
    QVERIFY(!drawn.hasAlphaChannel() || drawn.convertToFormat(QImage::Format_ARGB32) ==
                                            drawn.convertToFormat(QImage::Format_RGB32)
                                                .convertToFormat(QImage::Format_ARGB32));
    const QImage expected = drawn.convertToFormat(QImage::Format_RGB32);
    const QImage actual = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(actual.size(), expected.size());
    QVERIFY(actual == expected);
}

void CountBarTest::staysOpaque() {
    const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    QWidget window; // destroyed before the style it uses
    auto *bar = new TCountBar(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(bar->testAttribute(Qt::WA_OpaquePaintEvent)); // after the style's polish
    // Setting a style polishes the widget again, and a style may change widget attributes while
    // doing so, hence the second check. setStyle() does not take ownership; the unique_ptr keeps
    // it.
    bar->setStyle(windows.get());
    QVERIFY(bar->testAttribute(Qt::WA_OpaquePaintEvent));
}

QTEST_MAIN(CountBarTest)
#include "test_count_bar.moc"
