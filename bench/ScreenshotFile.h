#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// A fixture screenshot as the benchmarks use it: its PNG in memory, to hand
// to the capture tool double, and on disk, for the floor to read.
struct ScreenshotFile {
    QSize size;
    QString path;
    QByteArray png;

    QString label() const { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }
};
