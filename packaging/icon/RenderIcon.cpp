// Renders the program's 32 x 32 icon for the desktop's icon theme: PNGs at whole multiples of its
// size (each pixel a square block, so the picture stays crisp) and an SVG of the same pixels.
// Usage: adcview_icon_render OUTDIR

#include "AppIcon.xpm.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QTextStream>
#include <cstdio>

namespace {
constexpr int Scales[] = {1, 2, 4, 8};

// One path per colour, one unit-high rectangle per horizontal run of that colour.
QString SvgOf(const QImage &icon) {
    QMap<QRgb, QString> runsByColour;
    for (int y = 0; y < icon.height(); ++y) {
        int x = 0;
        while (x < icon.width()) {
            const QRgb colour = icon.pixel(x, y);
            int end = x + 1;
            while (end < icon.width() && icon.pixel(end, y) == colour)
                ++end;
            if (qAlpha(colour) != 0)
                runsByColour[colour] +=
                    QStringLiteral("M%1 %2h%3v1h-%3z").arg(x).arg(y).arg(end - x);
            x = end;
        }
    }
    QString svg;
    QTextStream out(&svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << icon.width() << "\" height=\""
        << icon.height() << "\" viewBox=\"0 0 " << icon.width() << ' ' << icon.height()
        << "\" shape-rendering=\"crispEdges\">\n";
    for (auto run = runsByColour.cbegin(); run != runsByColour.cend(); ++run)
        out << "<path fill=\"" << QColor(run.key()).name() << "\" d=\"" << run.value() << "\"/>\n";
    out << "</svg>\n";
    return svg;
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QDir outDir(QString::fromLocal8Bit(argv[1]));
    if (!outDir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    const QImage icon = QImage(AdcviewIconXpm).convertToFormat(QImage::Format_ARGB32);
    for (const int scale : Scales) {
        const int size = icon.width() * scale;
        const QString name = outDir.filePath(QStringLiteral("adcview-%1.png").arg(size));
        if (!icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(name)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    QFile svg(outDir.filePath(QStringLiteral("adcview.svg")));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(SvgOf(icon).toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
