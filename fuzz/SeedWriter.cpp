// Writes a few real PNG captures for the fuzzer to start from: screenshot-like
// pictures at several sizes, opaque and translucent, as Qt's writer makes them.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

// Paints each picture in memory, converts it to the format its seed names and saves it into the
// folder given, which must already exist. Returns 2 for a wrong argument count and 1 at the first
// failed save, leaving the earlier files in place.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const struct {
        QSize size;
        QImage::Format format;
    } seeds[] = {{{64, 48}, QImage::Format_RGB32},      {{700, 20}, QImage::Format_RGB32},
                 {{1, 300}, QImage::Format_RGB32},      {{97, 61}, QImage::Format_ARGB32},
                 {{40, 40}, QImage::Format_Grayscale8}, {{33, 17}, QImage::Format_Indexed8}};
    int index = 0;
    for (const auto& seed : seeds) {
        // Painted as ARGB32 whatever the seed's format, since QPainter cannot draw on an Indexed8
        // image; the conversion comes at the save.
        QImage image(seed.size, QImage::Format_ARGB32);
        image.fill(QColor(30, 30, 60, 200));
        QPainter painter(&image);
        painter.setPen(Qt::yellow);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Clipwren"));
        // Integer division: 64 x 48 gets a 32 x 16 box, while the picture 1 wide gets width 0 and
        // so no box.
        painter.fillRect(QRect(2, 2, seed.size.width() / 2, seed.size.height() / 3),
                         QColor(200, 10, 10, 120));
        painter.end();
        const QString path = folder.filePath(QStringLiteral("seed-%1.png").arg(index++));
        if (!image.convertToFormat(seed.format).save(path, "png")) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
