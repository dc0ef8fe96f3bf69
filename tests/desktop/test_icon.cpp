// The icon theme's files are the program's own 32 x 32 picture: the PNGs pixel for pixel, and the
// SVG as an independent renderer (rsvg-convert) draws it.

#include "AppIcon.xpm.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The directory is fixed when the test is built, through the macro.
const QString IconDir = QStringLiteral(ADCVIEW_ICON_DIR);

QImage Xpm() {
    return QImage(AdcviewIconXpm).convertToFormat(QImage::Format_ARGB32);
}

// Every pixel of image equals the XPM's pixel it covers at scale; names the first that differs.
QString FirstDifference(const QImage &image, int scale) {
    // Both images are brought to ARGB32, so colours and alpha compare as plain numbers whatever
    // format the file used.
    const QImage icon = Xpm();
    // Comes before the pixel loop because it also keeps x / scale and y / scale inside the icon.
    // An image that failed to load is reported here as 0 x 0.
    if (image.size() != icon.size() * scale)
        return QStringLiteral("size %1 x %2").arg(image.width()).arg(image.height());
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            // Integer division maps each scale x scale block to one icon pixel: at scale 4,
            // columns 0 to 3 read column 0 and column 127 reads column 31.
            const QRgb want = icon.pixel(x / scale, y / scale);
            const QRgb got = argb.pixel(x, y);
            // Fully transparent pixels may carry any colour.
            if (qAlpha(want) == 0 ? qAlpha(got) != 0 : got != want)
                return QStringLiteral("pixel %1,%2: %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16, QLatin1Char('0'))
                    .arg(want, 8, 16, QLatin1Char('0'));
        }
    // An empty text means no difference; the callers test for that.
    return {};
}
} // namespace

class IconTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void xpmIsTheDesignedIcon();
    void pngsEnlargeThePicture_data();
    void pngsEnlargeThePicture();
    void svgDrawsThePicture_data();
    void svgDrawsThePicture();
};

void IconTest::xpmIsTheDesignedIcon() {
    const QImage icon = Xpm();
    QCOMPARE(icon.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            colours.insert(icon.pixel(x, y));
    // Alpha is part of QRgb, so transparency uses up one of the 16 too.
    QVERIFY2(colours.size() <= 16, qPrintable(QString::number(colours.size())));
}

void IconTest::pngsEnlargeThePicture_data() {
    QTest::addColumn<int>("size");
    // Keep sizes to multiples of 32: the scale is size / 32 in whole numbers, so 48 would give
    // scale 1 and fail on size.
    for (const int size : {32, 64, 128, 256})
        QTest::addRow("%d", size) << size;
}

void IconTest::pngsEnlargeThePicture() {
    QFETCH(int, size);
    const QImage png(IconDir + QStringLiteral("/adcview-%1.png").arg(size));
    QVERIFY(!png.isNull());
    const QString difference = FirstDifference(png, size / 32);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void IconTest::svgDrawsThePicture_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("32") << 32;
    QTest::newRow("256") << 256;
}

void IconTest::svgDrawsThePicture() {
    QFETCH(int, size);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString rendered = scratch.filePath(QStringLiteral("icon.png"));
    QProcess rsvg;
    // Width and height are both given, so the result has exactly the size compared below.
    rsvg.start(QStringLiteral("rsvg-convert"),
               {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"),
                QString::number(size), QStringLiteral("-o"), rendered,
                IconDir + QStringLiteral("/adcview.svg")});
    // Also false when rsvg-convert cannot be started, so a machine without it fails the test
    // rather than skipping it.
    QVERIFY(rsvg.waitForFinished(20000));
    QVERIFY2(rsvg.exitCode() == 0, rsvg.readAllStandardError().constData());
    // The comparison is exact, so the SVG's edges must fall on whole pixels: a blended edge pixel
    // would already differ.
    const QString difference = FirstDifference(QImage(rendered), size / 32);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// QImage and QProcess need no window system, so this runs without a display.
QTEST_GUILESS_MAIN(IconTest)
#include "test_icon.moc"
