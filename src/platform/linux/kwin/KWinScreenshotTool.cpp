#include "platform/linux/kwin/KWinScreenshotTool.h"

#include <QImage>
#include <QTimer>
#include <QVariantMap>
#include <algorithm>
#include <utility>

#include "platform/linux/kwin/KWinScreenshotRequest.h"
#include "platform/linux/portal/ScreenshotOutput.h"

namespace {

// Window captures look as they do on X11: with the frame, without the shadow.
const QVariantMap windowOptions{{QStringLiteral("include-decoration"), true},
                                {QStringLiteral("include-shadow"), false},
                                {QStringLiteral("native-resolution"), true}};
const QVariantMap screenOptions{{QStringLiteral("native-resolution"), true}};

constexpr uint windowKind = 0;

QString failure(const QString& what) {
    return QStringLiteral("KDE Plasma's KWin %1").arg(what);
}

}  // namespace

KWinScreenshotTool::KWinScreenshotTool(QDBusConnection bus, CaptureTool& fallback,
                                       Timeouts timeouts,
                                       FrozenAreaCaptures::Selection areaSelection, QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      fallback_(fallback),
      timeouts_(timeouts),
      areas_(std::move(areaSelection)) {}

KWinScreenshotTool::~KWinScreenshotTool() {
    terminateAll();
}

KWinScreenshotTool::Timeouts KWinScreenshotTool::defaultTimeouts() {
    return {std::chrono::seconds(30), std::chrono::minutes(5)};
}

CaptureTool::Launch KWinScreenshotTool::launch(const QStringList& arguments,
                                               Completion completion) {
    if (fallenBack_) {
        return fallback_.launch(arguments, std::move(completion));
    }
    const qsizetype modeAt = arguments.indexOf(QStringLiteral("--mode"));
    const QString mode = modeAt >= 0 && modeAt + 1 < arguments.size() ? arguments.at(modeAt + 1)
                                                                      : QStringLiteral("screen");
    const QString outputPath = arguments.isEmpty() ? QString() : arguments.last();
    const bool area = mode == QStringLiteral("area");
    const bool window = mode == QStringLiteral("window");

    QString method = QStringLiteral("CaptureActiveScreen");
    QVariantList methodArguments;
    QVariantMap options = screenOptions;
    if (area) {
        const QRect layout = areas_.layout();
        method = QStringLiteral("CaptureArea");
        methodArguments = {layout.x(), layout.y(), uint(std::max(layout.width(), 0)),
                           uint(std::max(layout.height(), 0))};
    } else if (window) {
        method = QStringLiteral("CaptureInteractive");
        methodArguments = {windowKind};
        options = windowOptions;
    }

    auto request = std::make_unique<KWinScreenshotRequest>(bus_);
    KWinScreenshotRequest* raw = request.get();
    requests_.push_back(std::move(request));
    raw->start(
        method, methodArguments, options, window ? timeouts_.withPicker : timeouts_.withoutPicker,
        [this, raw, arguments, outputPath, area,
         completion = std::move(completion)](const KWinScreenshotRequest::Outcome& answer) {
            // The request goes once its answer is out of its hands.
            QTimer::singleShot(0, this, [this, raw] {
                std::erase_if(requests_, [raw](const auto& held) { return held.get() == raw; });
            });
            using Kind = KWinScreenshotRequest::Outcome::Kind;
            ScreenshotOutcome outcome;
            switch (answer.kind) {
                case Kind::succeeded: {
                    if (const QString flaw = ScreenshotOutput::flawOf(answer.picture);
                        !flaw.isEmpty()) {
                        outcome = {
                            ScreenshotOutput::failedStatus,
                            failure(QStringLiteral("gave no usable picture (%1)").arg(flaw))};
                        break;
                    }
                    // What the screen shows is opaque; where nothing is drawn
                    // (no wallpaper) KWin leaves the pixels transparent.
                    const QImage opaque = answer.picture.convertToFormat(QImage::Format_RGB32);
                    if (!area) {
                        outcome = ScreenshotOutput::writePicture(outputPath, opaque);
                        break;
                    }
                    const std::optional<ScreenshotOutcome> failed =
                        areas_.start(opaque, outputPath, completion,
                                     FrozenAreaCaptures::areaRequestFrom(arguments));
                    if (!failed) {
                        // The completion waits on the user's pick.
                        return;
                    }
                    outcome = *failed;
                    break;
                }
                case Kind::cancelled:
                    outcome = {ScreenshotOutput::cancelledStatus, QString()};
                    break;
                case Kind::refused:
                case Kind::unavailable: {
                    fallBack(answer.error);
                    const Launch launched = fallback_.launch(arguments, completion);
                    if (launched.started) {
                        return;
                    }
                    outcome = {ScreenshotOutput::failedStatus,
                               launched.error.isEmpty()
                                   ? QStringLiteral("The desktop portal is not available")
                                   : launched.error};
                    break;
                }
                case Kind::noAnswer:
                    outcome = {ScreenshotOutput::failedStatus,
                               failure(QStringLiteral("did not answer in time"))};
                    break;
                case Kind::failed:
                    outcome = {ScreenshotOutput::failedStatus,
                               failure(QStringLiteral("could not take the screenshot (%1)")
                                           .arg(answer.error))};
                    break;
            }
            if (completion) {
                completion(outcome.status, outcome.complaint);
            }
        });
    return Launch{true, false, QString()};
}

void KWinScreenshotTool::terminateAll() {
    // Each request is dropped as it goes.
    requests_.clear();
    areas_.clear();
    fallback_.terminateAll();
}

void KWinScreenshotTool::fallBack(const QString& why) {
    fallenBack_ = true;
    qWarning(
        "Clipwren: KWin does not let Clipwren read the screen itself (%s); screenshots go "
        "through the desktop portal",
        qUtf8Printable(why));
}
