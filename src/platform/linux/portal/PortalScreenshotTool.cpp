#include "platform/linux/portal/PortalScreenshotTool.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <utility>

#include "platform/linux/portal/PortalRequest.h"

namespace {

const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");

bool isPng(const QByteArray& bytes) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    return bytes.startsWith(signature);
}

// Anything from the last line of a portal's error that is fit for a message.
QString shortened(QString text) {
    text = text.simplified();
    constexpr int longest = 200;
    if (text.size() > longest) {
        text = text.left(longest) + QStringLiteral("…");
    }
    return text;
}

}  // namespace

PortalScreenshotTool::PortalScreenshotTool(QDBusConnection bus, QString desktopName,
                                           QString portalPackage, Timeouts timeouts,
                                           QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      desktopName_(std::move(desktopName)),
      portalPackage_(std::move(portalPackage)),
      timeouts_(timeouts) {}

PortalScreenshotTool::Timeouts PortalScreenshotTool::defaultTimeouts() {
    return {std::chrono::seconds(30), std::chrono::minutes(5)};
}

PortalScreenshotTool::~PortalScreenshotTool() {
    terminateAll();
}

CaptureTool::Launch PortalScreenshotTool::launch(const QStringList& arguments,
                                                 Completion completion) {
    const qsizetype modeAt = arguments.indexOf(QStringLiteral("--mode"));
    const QString mode = modeAt >= 0 && modeAt + 1 < arguments.size() ? arguments.at(modeAt + 1)
                                                                      : QStringLiteral("screen");
    const QString outputPath = arguments.isEmpty() ? QString() : arguments.last();
    // Only the whole desktop can be had without asking: the portals have no
    // way to be told an area or a window.
    const bool dialog = mode != QStringLiteral("screen");

    auto request = std::make_unique<PortalRequest>(bus_);
    PortalRequest* raw = request.get();
    requests_.push_back(std::move(request));

    QVariantMap options{{QStringLiteral("interactive"), dialog}, {QStringLiteral("modal"), true}};
    raw->start(
        screenshotInterface, QStringLiteral("Screenshot"), {QString(), options},
        dialog ? timeouts_.withDialog : timeouts_.withoutDialog,
        [this, raw, outputPath,
         completion = std::move(completion)](const PortalRequest::Outcome& answer) {
            Outcome outcome;
            switch (answer.kind) {
                case PortalRequest::Outcome::Kind::succeeded:
                    outcome = takePicture(answer.results.value(QStringLiteral("uri")).toString(),
                                          outputPath);
                    break;
                case PortalRequest::Outcome::Kind::cancelled:
                    outcome = {cancelledStatus, QString()};
                    break;
                case PortalRequest::Outcome::Kind::failed:
                    outcome = {failedStatus,
                               failure(QStringLiteral(
                                   "refused the screenshot; if screenshots were denied to "
                                   "desktop apps before, allow them again (see `man clipwren`)"))};
                    break;
                case PortalRequest::Outcome::Kind::noAnswer:
                    outcome = {failedStatus, failure(QStringLiteral("did not answer in time"))};
                    break;
                case PortalRequest::Outcome::Kind::callFailed:
                    outcome = {failedStatus,
                               failure(QStringLiteral("is not available (%1); install %2")
                                           .arg(shortened(answer.errorMessage.isEmpty()
                                                              ? answer.errorName
                                                              : answer.errorMessage),
                                                portalPackage_))};
                    break;
            }
            // The request goes once its answer is out of its hands.
            QTimer::singleShot(0, this, [this, raw] {
                std::erase_if(requests_, [raw](const auto& held) { return held.get() == raw; });
            });
            if (completion) {
                completion(outcome.status, outcome.complaint);
            }
        });
    return Launch{true, false, QString()};
}

void PortalScreenshotTool::terminateAll() {
    // Each request tells the portal it is dropped as it goes.
    requests_.clear();
}

QString PortalScreenshotTool::failure(const QString& what) const {
    return QStringLiteral("%1's screenshot portal %2").arg(desktopName_, what);
}

QString PortalScreenshotTool::flawOf(const QImage& picture) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        return QStringLiteral("it is empty or not a picture");
    }
    if (!picture.hasAlphaChannel()) {
        return {};
    }
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (std::any_of(row, row + argb.width(), [](QRgb pixel) { return qAlpha(pixel) != 0; })) {
            return {};
        }
    }
    return QStringLiteral("it is fully transparent");
}

PortalScreenshotTool::Outcome PortalScreenshotTool::takePicture(const QString& uri,
                                                                const QString& outputPath) const {
    const QUrl url(uri);
    if (uri.isEmpty() || !url.isLocalFile()) {
        return {failedStatus, failure(QStringLiteral("answered without a picture"))};
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) {
        return {failedStatus, failure(QStringLiteral("answered without a picture"))};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {failedStatus, failure(QStringLiteral("left a picture Clipwren cannot read (%1)")
                                          .arg(file.errorString()))};
    }
    QByteArray bytes = file.readAll();
    file.close();
    // The portal saved it for us alone: it is not left among the user's pictures.
    QFile::remove(path);

    QImage picture;
    picture.loadFromData(bytes);
    if (const QString flaw = flawOf(picture); !flaw.isEmpty()) {
        return {failedStatus, failure(QStringLiteral("gave no usable picture (%1)").arg(flaw))};
    }
    if (!isPng(bytes)) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(picture)) {
            return {
                failedStatus,
                QStringLiteral("The picture could not be encoded: %1").arg(writer.errorString())};
        }
        bytes = buffer.data();
    }

    QFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return {failedStatus,
                QStringLiteral("Cannot create %1: %2").arg(outputPath, output.errorString())};
    }
    const bool written = output.write(bytes) == bytes.size() && output.flush();
    output.close();
    if (!written || output.error() != QFileDevice::NoError) {
        const QString why = output.errorString();
        output.remove();
        return {failedStatus, QStringLiteral("Cannot write %1: %2").arg(outputPath, why)};
    }
    return {0, QString()};
}
