#include "platform/linux/portal/PortalScreenshotTool.h"

#include <QFile>
#include <QFileInfo>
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
                                           AreaSelection areaSelection, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      desktopName_(std::move(desktopName)),
      portalPackage_(std::move(portalPackage)),
      timeouts_(timeouts),
      areas_(std::move(areaSelection)) {}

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
        [this, raw, outputPath, area, areaRequest = FrozenAreaCaptures::areaRequestFrom(arguments),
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
                    const std::optional<Outcome> failed =
                        selectArea(uri, outputPath, completion, areaRequest);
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
    areas_.clear();
}

QString PortalScreenshotTool::failure(const QString& what) const {
    return QStringLiteral("%1's screenshot portal %2").arg(desktopName_, what);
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
    if (const QString flaw = ScreenshotOutput::flawOf(picture.image); !flaw.isEmpty()) {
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
        return ScreenshotOutput::writeNew(outputPath, picture->bytes);
    }
    return ScreenshotOutput::writePicture(outputPath, picture->image);
}

std::optional<PortalScreenshotTool::Outcome> PortalScreenshotTool::selectArea(
    const QString& uri, const QString& outputPath, const Completion& completion,
    const FrozenAreaCaptures::AreaRequest& request) {
    Outcome failed;
    std::optional<Picture> picture = readPicture(uri, failed);
    if (!picture) {
        return failed;
    }
    return areas_.start(std::move(picture->image), outputPath, completion, request);
}
