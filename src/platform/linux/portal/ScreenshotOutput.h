#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

// How a capture taken inside the app ends, in the capture program's terms:
// its exit status and, for a failure, what to tell the user.
struct ScreenshotOutcome {
    int status = 0;
    QString complaint;
};

// Turning a picture the desktop handed over into the capture's output file.
namespace ScreenshotOutput {

// The capture program's statuses for a capture the user gave up and for a failure.
constexpr int cancelledStatus = 1;
constexpr int failedStatus = 3;

// Why `picture` cannot be a screenshot ("it is fully transparent"), or empty when it can.
QString flawOf(const QImage& picture);

// The picture as a PNG, or nothing with `error` saying why.
std::optional<QByteArray> pngOf(const QImage& picture, QString& error);

// Writes the PNG to a new file at `outputPath`, never over one that exists;
// nothing is left of a file that could not be written.
ScreenshotOutcome writeNew(const QString& outputPath, const QByteArray& png);

// Encodes `picture` and writes it as writeNew does.
ScreenshotOutcome writePicture(const QString& outputPath, const QImage& picture);

}  // namespace ScreenshotOutput
