// Draws the program's icon for the hicolor theme from the logo's own geometry: a scalable SVG and
// PNG renderings, so the icon never drifts from the mark drawn in the window.
//
//   make_icons <output dir> <size>...   writes <dir>/scalable/apps/<name>.svg and
//   <dir>/<size>x<size>/apps/<name>.png

#include "appearance/SonviraLogo.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Both renderings share the corner fraction, the two colours and the bar geometry, so a change to
// one of these reaches the SVG and the PNGs alike. svg() builds text at a fixed nominal side,
// png() paints at the side it is given, and main() writes the SVG first, then the PNGs in argument
// order. Sizes are checked one by one as the loop reaches them, so files written before a bad size
// stay on disk. The exit code is 2 for bad arguments and 1 for a failed write.
const QString kIconName = QStringLiteral("org.sonvira.Sonvira");
const QColor kBackground(0x00, 0x00, 0x00);
const QColor kMark(0xFF, 0xFF, 0xFF);
constexpr qreal kCornerRadius = 0.22; // of the side
constexpr int kSvgSide = 256;

QByteArray svg()
{
    QByteArray out;
    QTextStream s(&out);
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kSvgSide << "\" height=\"" << kSvgSide
      << "\" viewBox=\"0 0 " << kSvgSide << ' ' << kSvgSide << "\">\n";
    // The radius is 0.22 * 256 = 56.32 in viewBox units.
    s << "  <rect width=\"" << kSvgSide << "\" height=\"" << kSvgSide << "\" rx=\""
      << kCornerRadius * kSvgSide << "\" fill=\"" << kBackground.name() << "\"/>\n";
    for (const QRectF& bar : SonviraLogo::bars(QSizeF(kSvgSide, kSvgSide)))
        s << "  <rect x=\"" << bar.x() << "\" y=\"" << bar.y() << "\" width=\"" << bar.width()
          << "\" height=\"" << bar.height() << "\" rx=\"" << bar.width() / 2 << "\" fill=\"" << kMark.name()
          << "\"/>\n";
    s << "</svg>\n";
    // Text may still sit in the stream's buffer; flushing moves it into `out` before that is
    // returned.
    s.flush();
    return out;
}

QImage png(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the area outside the rounded corners is never
    // painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBackground);
    painter.drawRoundedRect(QRectF(0, 0, side, side), kCornerRadius * side, kCornerRadius * side);
    SonviraLogo::paintBars(painter, QSizeF(side, side), kMark);
    return image;
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile out(path);
    // The folder must exist before the open, and the target is replaced only by commit(), so a
    // short write leaves an old file intact.
    return QDir().mkpath(QFileInfo(path).path()) && out.open(QIODevice::WriteOnly) &&
           out.write(data) == data.size() && out.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output dir> <size>...\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    if (!writeFile(root.filePath(QStringLiteral("scalable/apps/%1.svg").arg(kIconName)), svg()))
        return 1;
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int side = QByteArray(argv[i]).toInt(&ok);
        if (!ok || side < 1 || side > 1024) {
            std::fprintf(stderr, "not an icon size: %s\n", argv[i]);
            return 2;
        }
        // arg(side) fills both %1 places: 48 gives "48x48/apps/".
        const QString path = root.filePath(QStringLiteral("%1x%1/apps/%2.png").arg(side).arg(kIconName));
        if (!QDir().mkpath(QFileInfo(path).path()) || !png(side).save(path, "PNG"))
            return 1;
    }
    return 0;
}
