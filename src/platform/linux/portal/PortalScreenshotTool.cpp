#include "platform/linux/portal/PortalScreenshotTool.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <algorithm>
#include <utility>

#include "platform/linux/portal/AreaSelectionOverlay.h"
#include "platform/linux/portal/PortalRequest.h"
#include "platform/linux/portal/SelectionMapping.h"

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

// The picture as a PNG, or nothing with `error` saying why.
std::optional<QByteArray> pngOf(const QImage& picture, QString& error) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) {
        error = writer.errorString();
        return std::nullopt;
    }
    return buffer.data();
}

}  // namespace

PortalScreenshotTool::PortalScreenshotTool(QDBusConnection bus, QString desktopName,
                                           QString portalPackage, Timeouts timeouts,
                                           AreaSelection areaSelection, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      desktopName_(std::move(desktopName)),
      portalPackage_(std::move(portalPackage)),
      timeouts_(timeouts),
      areaSelection_(std::move(areaSelection)) {}

PortalScreenshotTool::Timeouts PortalScreenshotTool::defaultTimeouts() {
    return {std::chrono::seconds(30), std::chrono::minutes(5)};
}

PortalScreenshotTool::AreaSelection PortalScreenshotTool::overlayAreaSelection() {
    return {[] {
                QRect layout;
                for (const QScreen* screen : QGuiApplication::screens()) {
                    layout |= screen->geometry();
                }
                return layout;
            },
            [] { return std::make_unique<AreaSelectionOverlay>(); }};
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
    // way to be told an area or a window. An area is picked on our own
    // picture of the whole desktop; a window in the portal's dialog.
    const bool area = mode == QStringLiteral("area");
    const bool dialog = mode != QStringLiteral("screen") && !area;

    auto request = std::make_unique<PortalRequest>(bus_);
    PortalRequest* raw = request.get();
    requests_.push_back(std::move(request));

    QVariantMap options{{QStringLiteral("interactive"), dialog}, {QStringLiteral("modal"), true}};
    raw->start(
        screenshotInterface, QStringLiteral("Screenshot"), {QString(), options},
        dialog ? timeouts_.withDialog : timeouts_.withoutDialog,
        [this, raw, outputPath, area,
         completion = std::move(completion)](const PortalRequest::Outcome& answer) {
            // The request goes once its answer is out of its hands.
            QTimer::singleShot(0, this, [this, raw] {
                std::erase_if(requests_, [raw](const auto& held) { return held.get() == raw; });
            });
            Outcome outcome;
            switch (answer.kind) {
                case PortalRequest::Outcome::Kind::succeeded: {
                    const QString uri = answer.results.value(QStringLiteral("uri")).toString();
                    if (!area) {
                        outcome = takePicture(uri, outputPath);
                        break;
                    }
                    const std::optional<Outcome> failed = selectArea(uri, outputPath, completion);
                    if (!failed) {
                        // The completion waits on the user's pick.
                        return;
                    }
                    outcome = *failed;
                    break;
                }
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
            if (completion) {
                completion(outcome.status, outcome.complaint);
            }
        });
    return Launch{true, false, QString()};
}

void PortalScreenshotTool::terminateAll() {
    // Each request tells the portal it is dropped as it goes.
    requests_.clear();
    // Each selector closes as it goes, without an answer.
    areas_.clear();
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

std::optional<PortalScreenshotTool::Picture> PortalScreenshotTool::readPicture(
    const QString& uri, Outcome& failed) const {
    const QUrl url(uri);
    if (uri.isEmpty() || !url.isLocalFile()) {
        failed = {failedStatus, failure(QStringLiteral("answered without a picture"))};
        return std::nullopt;
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) {
        failed = {failedStatus, failure(QStringLiteral("answered without a picture"))};
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failed = {failedStatus, failure(QStringLiteral("left a picture Clipwren cannot read (%1)")
                                            .arg(file.errorString()))};
        return std::nullopt;
    }
    Picture picture;
    picture.bytes = file.readAll();
    file.close();
    // The portal saved it for us alone: it is not left among the user's pictures.
    QFile::remove(path);

    picture.image.loadFromData(picture.bytes);
    if (const QString flaw = flawOf(picture.image); !flaw.isEmpty()) {
        failed = {failedStatus, failure(QStringLiteral("gave no usable picture (%1)").arg(flaw))};
        return std::nullopt;
    }
    return picture;
}

PortalScreenshotTool::Outcome PortalScreenshotTool::takePicture(const QString& uri,
                                                                const QString& outputPath) const {
    Outcome failed;
    const std::optional<Picture> picture = readPicture(uri, failed);
    if (!picture) {
        return failed;
    }
    if (isPng(picture->bytes)) {
        return writeOutput(outputPath, picture->bytes);
    }
    QString error;
    const std::optional<QByteArray> png = pngOf(picture->image, error);
    if (!png) {
        return {failedStatus, QStringLiteral("The picture could not be encoded: %1").arg(error)};
    }
    return writeOutput(outputPath, *png);
}

std::optional<PortalScreenshotTool::Outcome> PortalScreenshotTool::selectArea(
    const QString& uri, const QString& outputPath, const Completion& completion) {
    Outcome failed;
    std::optional<Picture> picture = readPicture(uri, failed);
    if (!picture) {
        return failed;
    }
    const QRect layout = areaSelection_.layout();
    if (layout.isEmpty()) {
        return Outcome{failedStatus, QStringLiteral("There is no screen to pick an area on")};
    }
    const quint64 id = ++lastAreaId_;
    areas_.push_back({id, areaSelection_.newSelector(), std::move(picture->image), layout,
                      outputPath, completion});
    const PendingArea& pending = areas_.back();
    pending.selector->select(pending.picture, layout, [this, id](std::optional<QRect> logicalRect) {
        areaAnswered(id, logicalRect);
    });
    return std::nullopt;
}

void PortalScreenshotTool::areaAnswered(quint64 id, std::optional<QRect> logicalRect) {
    const auto found = std::find_if(areas_.begin(), areas_.end(),
                                    [id](const PendingArea& pending) { return pending.id == id; });
    // Answered already, or ended by terminateAll.
    if (found == areas_.end()) {
        return;
    }
    PendingArea pending = std::move(*found);
    areas_.erase(found);
    // Selectors answer from the event loop, never from inside their own
    // handlers, so this one may go now: before the app goes on.
    pending.selector.reset();
    const Outcome outcome =
        logicalRect ? takeArea(pending, *logicalRect) : Outcome{cancelledStatus, QString()};
    if (pending.completion) {
        pending.completion(outcome.status, outcome.complaint);
    }
}

PortalScreenshotTool::Outcome PortalScreenshotTool::takeArea(const PendingArea& pending,
                                                             const QRect& logicalRect) const {
    const QRect pixels =
        SelectionMapping::pictureRect(logicalRect, pending.layout, pending.picture.size());
    // An area off the screens holds nothing to take.
    if (pixels.isEmpty()) {
        return {cancelledStatus, QString()};
    }
    QString error;
    const std::optional<QByteArray> png = pngOf(pending.picture.copy(pixels), error);
    if (!png) {
        return {failedStatus, QStringLiteral("The picture could not be encoded: %1").arg(error)};
    }
    return writeOutput(pending.outputPath, *png);
}

PortalScreenshotTool::Outcome PortalScreenshotTool::writeOutput(const QString& outputPath,
                                                                const QByteArray& png) {
    QFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return {failedStatus,
                QStringLiteral("Cannot create %1: %2").arg(outputPath, output.errorString())};
    }
    const bool written = output.write(png) == png.size() && output.flush();
    output.close();
    if (!written || output.error() != QFileDevice::NoError) {
        const QString why = output.errorString();
        output.remove();
        return {failedStatus, QStringLiteral("Cannot write %1: %2").arg(outputPath, why)};
    }
    return {0, QString()};
}
