/*
 * Draws a synthetic desktop screenshot of a chosen size and encodes images as PNG. The scene is
 * painted back to front in logical coordinates at twice the pixel density: wallpaper, icons, five
 * overlapping windows, then panel and dock. Some windows are real widget trees rendered off the
 * screen, while the terminal, the photo and the wallpaper are painted directly. Variation comes
 * from one hash fed with positions and a seed, so neither a clock nor a random generator is
 * involved; glyphs, icons and widget looks still follow the installed fonts, theme and style.
 * Rendering widgets needs a running QApplication.
 */
#include "ScreenshotFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImageWriter>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Device pixels per logical pixel. The screen image, the widget images and the photo must all use
// this same value, or the painter would resample them when it puts them together.
constexpr qreal scaleFactor = 2.0;
constexpr qreal titleBarHeight = 30;

// Every random choice comes from this hash of coordinates and a salt, so the
// picture depends on nothing but the size and the seed.
quint32 hash(quint32 x, quint32 y, quint32 salt) {
    // Unsigned arithmetic wraps on overflow by definition, so the result is the same on every
    // platform. The multiplications spread the inputs over the word, and the shifts then carry
    // high bits down to the low ones, which callers pick out with masks and remainders.
    quint32 h = x * 0x8da6b343U ^ y * 0xd8163841U ^ salt * 0xcb1ab31fU;
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

float unitValue(quint32 h) {
    // Keeps the top 24 bits, as many as a float holds exactly, and scales them into 0 up to but
    // not including 1. 0x80000000 becomes 8388608 / 16777216 = 0.5, and the largest input stays
    // just below 1; dividing all 32 bits could round up to 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// Random values on a lattice, smoothly interpolated between its points.
float valueNoise(float x, float y, quint32 salt) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    // The detour through a signed integer is for negative coordinates: converting a negative float
    // straight to an unsigned type is undefined, while signed to unsigned wraps. Cell -1 and its
    // neighbour ix + 1 = 0 then still join up.
    const auto ix = static_cast<quint32>(static_cast<qint32>(fx));
    const auto iy = static_cast<quint32>(static_cast<qint32>(fy));
    float tx = x - fx;
    float ty = y - fy;
    // Bends the fraction so that its slope is zero at both ends, which hides the lattice: with
    // plain linear weights the cell borders would show as creases. 0.25 becomes 0.0625 x 2.5 =
    // 0.15625, while 0, 0.5 and 1 stay where they are.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float a = unitValue(hash(ix, iy, salt));
    const float b = unitValue(hash(ix + 1, iy, salt));
    const float c = unitValue(hash(ix, iy + 1, salt));
    const float d = unitValue(hash(ix + 1, iy + 1, salt));
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

// Octaves of halving cell size and amplitude: the detail of landscapes and foliage.
float fractalNoise(float x, float y, int octaves, quint32 salt) {
    float sum = 0;
    float total = 0;
    float amplitude = 1;
    float frequency = 1;
    for (int octave = 0; octave < octaves; ++octave) {
        // Each octave gets a salt of its own. With a shared one, octaves would read the same
        // lattice values near the origin and their patterns would line up instead of adding
        // independent detail.
        sum += amplitude * valueNoise(x * frequency, y * frequency, salt + octave * 101U);
        total += amplitude;
        amplitude *= 0.5f;
        frequency *= 2;
    }
    // Dividing by the summed weights keeps the result in the range of a single octave whatever
    // their number: three octaves weigh 1 + 0.5 + 0.25 = 1.75. At least one octave is required,
    // since none would divide zero by zero.
    return sum / total;
}

float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

int clampChannel(float value) {
    // Shading and grain can push a value past either end, and qRgb keeps just the low eight bits
    // of each channel, so 300 would wrap to 44 without the clamp. Here 300 becomes 255 and -3
    // becomes 0.
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

// A landscape photo: sky with clouds, a mountain ridge, meadows and trees, and
// sensor grain on top, so it compresses as badly as a real photo does.
QImage renderPhoto(QSize pixelSize, quint32 seed) {
    QImage photo(pixelSize, QImage::Format_RGB32);
    const int width = pixelSize.width();
    const int height = pixelSize.height();
    std::vector<float> ridges(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        // One ridge height per column, worked out once because all rows need it. The noise lies
        // between 0 and 1, so the ridge stays between 0.30 and 0.52 of the height: rows 300 to 520
        // in a photo 1000 pixels high.
        ridges[static_cast<std::size_t>(x)] =
            height * (0.30f + 0.22f * fractalNoise(x / 520.0f, 0.5f, 6, seed + 7));
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float ridge = ridges[static_cast<std::size_t>(x)];
            float r;
            float g;
            float b;
            if (y < ridge) {
                // Runs from 0 at the top edge to 1 at the ridge. The division cannot meet a zero,
                // because a row above the ridge implies a ridge greater than zero.
                const float t = static_cast<float>(y) / ridge;
                // Noise up to 0.45 is clear sky and the rest is stretched to at most 0.99, so the
                // mix never overshoots the cloud colour. Noise of 0.70 gives 0.25 x 1.8 = 0.45,
                // which lifts red at the top edge from 70 to about 149.
                const float cloud =
                    std::max(0.0f, fractalNoise(x / 340.0f, y / 160.0f, 7, seed + 3) - 0.45f) *
                    1.8f;
                r = mix(mix(70, 170, t), 245, cloud);
                g = mix(mix(120, 200, t), 242, cloud);
                b = mix(mix(200, 235, t), 240, cloud);
            } else {
                // 0 at the ridge and close to 1 at the bottom edge. The lower bound of 1 on the
                // divisor guards against a ridge that reaches the bottom of a very small photo.
                const float depth = (y - ridge) / std::max(1.0f, height - ridge);
                const float meadow = fractalNoise(x / 210.0f, y / 170.0f, 7, seed + 11);
                const float texture = fractalNoise(x / 23.0f, y / 19.0f, 4, seed + 13);
                // The texture counts for more towards the viewer. With a texture of 0.5 the shade
                // is 0.55 + 0.18 = 0.73 at the ridge and 0.55 + 0.63 = 1.18 at the bottom, so
                // distant meadows look flat and near ones rough.
                const float shade = 0.55f + 0.9f * texture * (0.4f + depth);
                r = mix(mix(92, 60, depth), 150, meadow * meadow) * shade;
                g = mix(mix(112, 128, depth), 140, meadow) * shade;
                b = mix(mix(120, 48, depth), 60, meadow) * shade;
            }
            // Grain: mostly in brightness, a little in colour.
            const quint32 noise = hash(static_cast<quint32>(x), static_cast<quint32>(y), seed);
            // Two separate bytes of one hash: the lowest moves all channels together by up to
            // about 7 levels, the next moves red and blue in opposite directions by up to 2.55.
            // Subtracting 127.5 centres both on zero, so the grain does not brighten or tint the
            // picture.
            const float luma = (static_cast<float>(noise & 0xff) - 127.5f) * 0.055f;
            const float chroma = (static_cast<float>((noise >> 8) & 0xff) - 127.5f) * 0.02f;
            line[x] = qRgb(clampChannel(r + luma + chroma), clampChannel(g + luma),
                           clampChannel(b + luma - chroma));
        }
    }
    // Makes the photo count as half its pixel size in logical units, so the painter lays it on the
    // screen image pixel for pixel.
    photo.setDevicePixelRatio(scaleFactor);
    return photo;
}

QIcon themeIcon(const QString& name, QStyle::StandardPixmap fallback) {
    // The style's built-in icon stands in for a name the theme lacks, so a machine with a sparse
    // icon theme still gets a picture in that place.
    return QIcon::fromTheme(name, QApplication::style()->standardIcon(fallback));
}

// A widget tree rendered at the screen's scale, the way it looks on the screen.
void paintWidget(QPainter& painter, QWidget& widget, const QRectF& target) {
    // A target of 400x300 gives an 800x600 image that covers 400x300 logical units again when
    // drawn. The attribute has to be set before show(), or a real window would open. The fill
    // matters because a new QImage holds undefined pixels and the widget may not paint over all of
    // them.
    const QSize size = target.size().toSize();
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(size);
    widget.show();  // polishes and lays out; nothing appears anywhere
    QImage image(size * scaleFactor, QImage::Format_RGB32);
    image.setDevicePixelRatio(scaleFactor);
    image.fill(widget.palette().window().color());
    widget.render(&image);
    widget.hide();
    painter.drawImage(target.topLeft(), image);
}

QRectF contentRect(const QRectF& frame) {
    // Leaves out the title bar and a one-pixel border, so contents never cover the outline: a
    // 400x300 frame leaves 398x269.
    return frame.adjusted(1, titleBarHeight, -1, -1);
}

void drawWindowFrame(QPainter& painter, const QRectF& frame, const QString& title, bool active) {
    painter.save();
    painter.setPen(Qt::NoPen);
    // A soft shadow from seven translucent rectangles, each smaller than the one before and all
    // moved down by 6. Where all seven overlap they add up to about 29 percent black for the
    // active window and 20 percent for the others; further out fewer layers overlap and the shadow
    // fades.
    for (int spread = 14; spread > 0; spread -= 2) {
        painter.setBrush(QColor(0, 0, 0, active ? 12 : 8));
        painter.drawRoundedRect(frame.adjusted(-spread, -spread + 6, spread, spread + 6),
                                8 + spread, 8 + spread);
    }
    painter.setBrush(QColor(250, 250, 250));
    painter.setPen(QColor(0, 0, 0, 70));
    painter.drawRoundedRect(frame, 8, 8);

    const QRectF bar(frame.left(), frame.top(), frame.width(), titleBarHeight);
    QPainterPath barShape;
    // The shape reaches 8 units below the bar and is then clipped to it. That cuts off its lower
    // round corners, leaving the top ones rounded and a straight edge against the contents.
    barShape.addRoundedRect(bar.adjusted(0.5, 0.5, -0.5, 8), 8, 8);
    QLinearGradient barFill(bar.topLeft(), bar.bottomLeft());
    barFill.setColorAt(0, active ? QColor(236, 236, 238) : QColor(246, 246, 246));
    barFill.setColorAt(1, active ? QColor(218, 218, 222) : QColor(238, 238, 238));
    painter.setClipRect(bar);
    painter.fillPath(barShape, barFill);
    painter.setClipping(false);

    QFont titleFont = QApplication::font();
    titleFont.setPointSizeF(9.5);
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(active ? QColor(40, 40, 40) : QColor(140, 140, 140));
    painter.drawText(bar, Qt::AlignCenter, title);

    const std::array<QColor, 3> buttons{QColor(236, 95, 90), QColor(245, 190, 80),
                                        QColor(98, 197, 85)};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(active ? buttons.at(i) : QColor(200, 200, 200));
        painter.setPen(QColor(0, 0, 0, 40));
        // Counted from the right edge, so the first colour is outermost: the centres lie 18, 40
        // and 62 units in from the edge.
        painter.drawEllipse(QPointF(frame.right() - 18 - i * 22, bar.center().y()), 6.5, 6.5);
    }
    painter.restore();
}

void drawWallpaper(QPainter& painter, const QSizeF& size, quint32 seed) {
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor(28, 42, 96));
    sky.setColorAt(0.55, QColor(110, 72, 140));
    sky.setColorAt(1, QColor(236, 146, 110));
    painter.fillRect(QRectF(QPointF(0, 0), size), sky);

    QRadialGradient glow(size.width() * 0.72, size.height() * 0.3, size.width() * 0.45);
    glow.setColorAt(0, QColor(255, 210, 170, 120));
    glow.setColorAt(1, QColor(255, 210, 170, 0));
    painter.fillRect(QRectF(QPointF(0, 0), size), glow);

    // Rolling hills in front of the gradient.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hills;
        const qreal base = size.height() * (0.62 + layer * 0.11);
        hills.moveTo(0, size.height());
        for (qreal x = 0; x <= size.width(); x += 8) {
            const float wave = fractalNoise(static_cast<float>(x / 260), layer * 3.0f, 4,
                                            seed + 40 + static_cast<quint32>(layer));
            hills.lineTo(x, base - wave * size.height() * 0.12);
        }
        hills.lineTo(size.width(), size.height());
        hills.closeSubpath();
        painter.fillPath(
            hills, QColor(40 - layer * 10, 30 + layer * 8, 70 - layer * 15, 200 + layer * 20));
    }
}

void drawTopPanel(QPainter& painter, const QSizeF& size) {
    const QRectF panel(0, 0, size.width(), 28);
    painter.fillRect(panel, QColor(20, 20, 24, 235));
    QFont font = QApplication::font();
    font.setPointSizeF(9.5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(240, 240, 240));
    painter.drawText(panel.adjusted(14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Activities     Files     Text Editor"));
    // Fixed text rather than the current time, which would make every rendering differ.
    painter.drawText(panel, Qt::AlignCenter, QStringLiteral("Mon 3 Mar  14:05"));
    const std::array<QStyle::StandardPixmap, 4> tray{
        QStyle::SP_DriveNetIcon, QStyle::SP_MediaVolume, QStyle::SP_MessageBoxInformation,
        QStyle::SP_ComputerIcon};
    for (std::size_t i = 0; i < tray.size(); ++i) {
        // Slots are laid out from the right edge inwards, 28 units apart, so the first icon in the
        // array ends up outermost.
        const QRectF slot(size.width() - 30 - static_cast<qreal>(i) * 28, 5, 18, 18);
        QApplication::style()->standardIcon(tray.at(i)).paint(&painter, slot.toRect());
    }
}

void drawDesktopIcons(QPainter& painter, const QSizeF& size) {
    const std::array<std::pair<const char*, const char*>, 6> icons{
        {{"folder", "Projects"},
         {"folder-documents", "Documents"},
         {"folder-pictures", "Pictures"},
         {"folder-download", "Downloads"},
         {"folder-music", "Music"},
         {"drive-harddisk", "Backup"}}};
    QFont font = QApplication::font();
    font.setPointSizeF(9);
    painter.setFont(font);
    const qreal left = size.width() - 96;
    for (std::size_t i = 0; i < icons.size(); ++i) {
        const qreal top = 60 + static_cast<qreal>(i) * 96;
        themeIcon(QString::fromLatin1(icons.at(i).first), QStyle::SP_DirIcon)
            .paint(&painter, QRect(static_cast<int>(left + 16), static_cast<int>(top), 48, 48));
        // The label is 88 wide and starts 4 left of the column, which puts its middle at left +
        // 40, the same as the middle of the 48-wide icon that starts at left + 16.
        const QRectF label(left - 4, top + 52, 88, 20);
        painter.setPen(QColor(0, 0, 0, 160));
        // A dark copy one unit down and to the right goes first, which keeps the white text
        // readable on bright parts of the wallpaper.
        painter.drawText(label.translated(1, 1), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromLatin1(icons.at(i).second));
        painter.setPen(Qt::white);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromLatin1(icons.at(i).second));
    }
}

void drawDock(QPainter& painter, const QSizeF& size) {
    const std::array<const char*, 10> names{"computer",
                                            "folder",
                                            "text-html",
                                            "x-office-document",
                                            "x-office-spreadsheet",
                                            "x-office-presentation",
                                            "image-x-generic",
                                            "audio-x-generic",
                                            "input-gaming",
                                            "printer"};
    const qreal iconSize = 48;
    // Each icon brings a gap of 14 and one more closes the row: ten icons take 10 x 62 + 14 = 634.
    // On a 1920-wide desktop the dock starts at 643, the first icon at 657, and the last ends at
    // 1263, 14 short of the dock's end.
    const qreal width = names.size() * (iconSize + 14) + 14;
    const QRectF dock((size.width() - width) / 2, size.height() - iconSize - 26, width,
                      iconSize + 18);
    painter.setPen(QColor(255, 255, 255, 80));
    painter.setBrush(QColor(30, 30, 36, 190));
    painter.drawRoundedRect(dock, 16, 16);
    const std::array<QStyle::StandardPixmap, 3> fallbacks{
        QStyle::SP_DirHomeIcon, QStyle::SP_DesktopIcon, QStyle::SP_FileIcon};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QRect slot(
            static_cast<int>(dock.left() + 14 + static_cast<qreal>(i) * (iconSize + 14)),
            static_cast<int>(dock.top() + 9), static_cast<int>(iconSize),
            static_cast<int>(iconSize));
        themeIcon(QString::fromLatin1(names.at(i)), fallbacks.at(i % fallbacks.size()))
            .paint(&painter, slot);
    }
}

// The file list and the terminal index this table with a remainder of 16, written out as a number.
// Changing the number of words means changing those remainders too, since at() throws when an
// index is out of range.
const std::array<const char*, 16> fileWords{
    "report", "invoice", "holiday", "budget", "draft",   "notes",  "meeting", "scan",
    "design", "export",  "backup",  "photo",  "release", "thesis", "summary", "contract"};
struct FileType {
    const char* extension;
    const char* description;
    const char* icon;
};
const std::array<FileType, 6> fileTypes{{{"pdf", "PDF document", "x-office-presentation"},
                                         {"png", "PNG image", "image-x-generic"},
                                         {"txt", "Plain text", "text-x-generic"},
                                         {"odt", "Text document", "x-office-document"},
                                         {"ods", "Spreadsheet", "x-office-spreadsheet"},
                                         {"tar.gz", "Archive", "package-x-generic"}}};

void paintFileManager(QPainter& painter, const QRectF& frame, quint32 seed) {
    drawWindowFrame(painter, frame, QStringLiteral("Documents — Files"), false);
    // The widgets made with new below end up owned by this window through its layout, so they go
    // away with it when the function returns.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* places = new QListWidget;
    places->setFixedWidth(190);
    places->setIconSize(QSize(20, 20));
    const std::array<std::pair<const char*, const char*>, 8> placeNames{
        {{"folder", "Home"},
         {"folder-documents", "Documents"},
         {"folder-download", "Downloads"},
         {"folder-music", "Music"},
         {"folder-pictures", "Pictures"},
         {"folder-videos", "Videos"},
         {"drive-harddisk", "Backup"},
         {"network-server", "Other Locations"}}};
    for (const auto& [icon, name] : placeNames) {
        places->addItem(new QListWidgetItem(
            themeIcon(QString::fromLatin1(icon), QStyle::SP_DirIcon), QString::fromLatin1(name)));
    }
    places->setCurrentRow(1);
    layout->addWidget(places);

    const int rows = static_cast<int>(frame.height() / 22);
    auto* table = new QTableWidget(rows, 4);
    table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"),
                                      QStringLiteral("Type"), QStringLiteral("Modified")});
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int row = 0; row < rows; ++row) {
        // One hash per row supplies all its columns, each from a different shift, so a row depends
        // on its number and the seed alone. Changing a shift or a remainder changes the picture
        // and with it the PNG sizes being compared.
        const quint32 h = hash(static_cast<quint32>(row), 17, seed);
        const auto& type = fileTypes.at(h % fileTypes.size());
        const QString name = QStringLiteral("%1-%2 %3.%4")
                                 .arg(QString::fromLatin1(fileWords.at((h >> 4) % 16)))
                                 .arg(QString::fromLatin1(fileWords.at((h >> 9) % 16)))
                                 .arg(2019 + (h >> 13) % 7)
                                 .arg(QString::fromLatin1(type.extension));
        table->setItem(row, 0,
                       new QTableWidgetItem(
                           themeIcon(QString::fromLatin1(type.icon), QStyle::SP_FileIcon), name));
        table->setItem(row, 1,
                       new QTableWidgetItem(
                           QStringLiteral("%1.%2 MB").arg((h >> 16) % 240).arg((h >> 24) % 10)));
        table->setItem(row, 2, new QTableWidgetItem(QString::fromLatin1(type.description)));
        table->setItem(row, 3,
                       new QTableWidgetItem(QStringLiteral("2025-02-%1 %2:%3")
                                                .arg(1 + (h >> 3) % 28, 2, 10, QLatin1Char('0'))
                                                .arg((h >> 7) % 24, 2, 10, QLatin1Char('0'))
                                                .arg((h >> 11) % 60, 2, 10, QLatin1Char('0'))));
    }
    table->selectRow(3);
    layout->addWidget(table);
    paintWidget(painter, window, contentRect(frame));
}

// Rich text with body sizes from 8 to 13 points, headings, bold and italics, so the picture holds
// glyphs of many shapes and sizes. The names in braces are plain words here; nothing replaces
// them.
const QString editorText = QStringLiteral(
    "<h1>Release notes, spring edition</h1>"
    "<p style='font-size:11pt'>This release focuses on the everyday path: taking a picture "
    "of the screen, finding it again, and sharing it without waiting. Captures now reach the "
    "clipboard before they are saved, so a paste right after the shutter works even for very "
    "large screens.</p>"
    "<h2>What changed</h2><ul>"
    "<li>The recent list keeps small previews instead of full pictures.</li>"
    "<li>Saving writes the same bytes the screen grabber produced; nothing is encoded twice."
    "</li><li>File names follow your pattern, with <b>{date}</b> and <b>{time}</b>, and never "
    "replace an existing file.</li></ul>"
    "<p style='font-size:9pt'><i>Thanks to everyone who reported problems with slow saves on "
    "network folders and sent screenshots of the results.</i> Small print: timings depend on "
    "the disk, the size of the screen and what else the machine is doing at the time.</p>"
    "<h3>Known issues</h3>"
    "<p style='font-size:13pt'>Very old window managers may show the toolbar behind "
    "full-screen windows.</p>"
    "<p style='font-size:10pt'>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
    "eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis "
    "nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat. Duis aute "
    "irure dolor in reprehenderit in voluptate velit esse cillum dolore eu fugiat nulla "
    "pariatur.</p>"
    "<p style='font-size:12pt'>Excepteur sint occaecat cupidatat non proident, sunt in culpa "
    "qui officia deserunt mollit anim id est laborum. Sed ut perspiciatis unde omnis iste natus "
    "error sit voluptatem accusantium doloremque laudantium, totam rem aperiam.</p>"
    "<p style='font-size:8pt'>Nemo enim ipsam voluptatem quia voluptas sit aspernatur aut odit "
    "aut fugit, sed quia consequuntur magni dolores eos qui ratione voluptatem sequi nesciunt. "
    "Neque porro quisquam est, qui dolorem ipsum quia dolor sit amet.</p>");

void paintTextEditor(QPainter& painter, const QRectF& frame) {
    drawWindowFrame(painter, frame, QStringLiteral("release-notes.md — Text Editor"), false);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* toolbar = new QHBoxLayout;
    for (const char* label : {"Open", "Save", "Undo", "Redo", "Bold", "Italic", "Find"}) {
        toolbar->addWidget(new QPushButton(QString::fromLatin1(label)));
    }
    toolbar->addStretch();
    layout->addLayout(toolbar);
    auto* editor = new QTextEdit;
    // The text is put in twice so that it also fills a tall window.
    editor->setHtml(editorText + editorText);
    layout->addWidget(editor);
    paintWidget(painter, window, contentRect(frame));
}

void paintSettingsDialog(QPainter& painter, const QRectF& frame) {
    drawWindowFrame(painter, frame, QStringLiteral("Preferences"), false);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Save folder:"),
                 new QLineEdit(QStringLiteral("~/Pictures/Screenshots")));
    auto* format = new QComboBox;
    format->addItems({QStringLiteral("PNG"), QStringLiteral("JPG")});
    form->addRow(QStringLiteral("Format:"), format);
    auto* quality = new QSlider(Qt::Horizontal);
    quality->setRange(0, 100);
    quality->setValue(92);
    form->addRow(QStringLiteral("Quality:"), quality);
    auto* delay = new QSpinBox;
    delay->setValue(3);
    delay->setSuffix(QStringLiteral(" s"));
    form->addRow(QStringLiteral("Delay:"), delay);
    layout->addLayout(form);
    for (const char* label : {"Play a sound after capturing", "Copy to clipboard only",
                              "Show a notification", "Launch at login"}) {
        auto* box = new QCheckBox(QString::fromLatin1(label));
        // Tells the boxes apart by their first letter: "Copy to clipboard only" is the one that
        // starts with C and stays unchecked, so both states of a check box appear. Another label
        // starting with C would be unchecked as well.
        box->setChecked(label[0] != 'C');
        layout->addWidget(box);
    }
    auto* progress = new QProgressBar;
    progress->setValue(64);
    layout->addWidget(progress);
    // Takes up the spare height, which pushes the buttons to the bottom of the dialog; the stretch
    // in the button row does the same sideways.
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel")));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    paintWidget(painter, window, contentRect(frame));
}

void paintTerminal(QPainter& painter, const QRectF& frame, quint32 seed) {
    drawWindowFrame(painter, frame, QStringLiteral("user@workstation: ~/src/project"), false);
    const QRectF content = contentRect(frame);
    painter.fillRect(content, QColor(30, 30, 34));
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // If the named font is not installed, the hint asks Qt for another fixed-width one.
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(9.5);
    painter.setFont(mono);
    const qreal lineHeight = QFontMetricsF(mono).lineSpacing();
    const QColor prompt(138, 226, 52);
    const QColor path(114, 159, 207);
    const QColor plain(211, 215, 207);
    const QColor warning(252, 175, 62);
    const std::array<const char*, 10> sources{
        "models/CapturedImage",   "services/SaveService", "services/ClipboardService",
        "app/AppDelegate",        "views/PreviewView",    "platform/linux/X11Display",
        "services/SettingsStore", "models/CaptureResult", "platform/linux/QtScheduler",
        "services/RecentCaptures"};
    const int lines = static_cast<int>(content.height() / lineHeight) - 1;
    for (int line = 0; line < lines; ++line) {
        const quint32 h = hash(static_cast<quint32>(line), 29, seed);
        // drawText with a point takes the baseline, not the top of the text, so the ascent is
        // added to keep the first line inside the window.
        const qreal y = content.top() + 6 + line * lineHeight + QFontMetricsF(mono).ascent();
        qreal x = content.left() + 8;
        const auto put = [&](const QString& text, const QColor& color) {
            painter.setPen(color);
            painter.drawText(QPointF(x, y), text);
            // Moves the shared x on by the width just drawn, so successive calls on one line join
            // up in different colours.
            x += QFontMetricsF(mono).horizontalAdvance(text);
        };
        // The tests run in this order, so a hash of 21, divisible by both 7 and 3, becomes a
        // warning. Outside the prompt on every ninth line, roughly one line in seven is a warning,
        // two are file listings and four are build steps.
        if (line % 9 == 0) {
            put(QStringLiteral("user@workstation"), prompt);
            put(QStringLiteral(":"), plain);
            put(QStringLiteral("~/src/project"), path);
            put(QStringLiteral("$ make -j2 && ls -la build/"), plain);
        } else if (h % 7 == 0) {
            put(QStringLiteral("warning: "), warning);
            put(QStringLiteral("unused variable 'result%1' [-Wunused-variable]").arg(h % 100),
                plain);
        } else if (h % 3 == 0) {
            put(QStringLiteral("-rw-r--r-- 1 user user %1 Mar  3 14:%2 ")
                    .arg(h % 900000, 7)
                    .arg(h % 60, 2, 10, QLatin1Char('0')),
                plain);
            put(QStringLiteral("lib%1.a").arg(QString::fromLatin1(fileWords.at(h % 16))), path);
        } else {
            put(QStringLiteral("[%1%] Building CXX object src/%2.cpp.o")
                    .arg(line * 100 / std::max(1, lines), 3)
                    .arg(QString::fromLatin1(sources.at(h % sources.size()))),
                plain);
        }
    }
}

void paintPhotoViewer(QPainter& painter, const QRectF& frame, quint32 seed) {
    drawWindowFrame(painter, frame, QStringLiteral("IMG_2041.jpg — Image Viewer"), true);
    const QRectF content = contentRect(frame);
    painter.fillRect(content, QColor(36, 36, 36));
    const QRectF area = content.adjusted(10, 10, -10, -10);
    // Rendered at the exact number of device pixels it will cover, so no scaling smooths the grain
    // away and makes the picture easier to compress. An 864x540 frame leaves an area of 842x489
    // and so a photo of 1684x978 pixels.
    const QSize pixels = (area.size() * scaleFactor).toSize();
    painter.drawImage(area.topLeft(), renderPhoto(pixels, seed));
}

}  // namespace

QImage ScreenshotFixture::render(QSize pixelSize, quint32 seed) {
    // Without a desktop session Qt looks for no icon theme; use the installed fallback theme.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() +
                                   QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("icons"),
                                                             QStandardPaths::LocateDirectory));
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    QImage screen(pixelSize, QImage::Format_RGB32);
    screen.setDevicePixelRatio(scaleFactor);
    const QSizeF size = QSizeF(pixelSize) / scaleFactor;
    const auto frame = [&size](qreal x, qreal y, qreal w, qreal h) {
        // Rounding to whole logical units puts the window edges on device pixel borders. On a
        // 3840x2160 screen the logical size is 1920x1080, and the file manager's 0.04, 0.07, 0.48,
        // 0.56 become 77, 76, 922 and 605.
        return QRectF(std::round(size.width() * x), std::round(size.height() * y),
                      std::round(size.width() * w), std::round(size.height() * h));
    };

    QPainter painter(&screen);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The order is the stacking order. The photo viewer comes last among the windows and is the
    // one drawn as active; the panel and the dock follow so that they lie on top of any window
    // reaching under them.
    drawWallpaper(painter, size, seed);
    drawDesktopIcons(painter, size);
    paintFileManager(painter, frame(0.04, 0.07, 0.48, 0.56), seed);
    paintTextEditor(painter, frame(0.38, 0.12, 0.40, 0.64));
    paintSettingsDialog(painter, frame(0.70, 0.06, 0.24, 0.42));
    paintTerminal(painter, frame(0.08, 0.57, 0.42, 0.36), seed);
    paintPhotoViewer(painter, frame(0.50, 0.40, 0.45, 0.50), seed);
    drawTopPanel(painter, size);
    drawDock(painter, size);
    // Painting has to end before the image is changed or handed out, as the painter still refers
    // to it. The ratio then goes back to 1, so callers see an image whose logical size equals its
    // pixel size.
    painter.end();

    screen.setDevicePixelRatio(1);
    return screen;
}

QByteArray ScreenshotFixture::encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A failed write gives an empty array, dropping whatever part had reached the buffer, so
    // callers can test for failure with isEmpty().
    if (!writer.write(image)) {
        return {};
    }
    return bytes;
}
