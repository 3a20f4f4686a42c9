#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Draws a believable desktop screenshot for the benchmarks: a wallpaper, a
// panel and a dock, overlapping windows with real widgets, a terminal, icons
// and a photo with grain, so its PNG is as large and as slow to decode as a
// real screen's. The same size and seed always give the same picture.
class ScreenshotFixture {
public:
    // Rendered at a scale factor of 2, as a desktop of this size usually runs.
    static QImage render(QSize pixelSize, quint32 seed);
    // A normal PNG, as the capture tool writes one (the writer's default settings).
    static QByteArray encodePng(const QImage& image);
};
