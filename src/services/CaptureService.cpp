// The capture session: toolbar, Escape monitors and the capture tool's run.
#include "services/CaptureService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtDebug>
#include <algorithm>

#include "app/FloatingPanel.h"
#include "platform/CaptureTool.h"
#include "platform/Notifications.h"
#include "platform/ProcessEnvironment.h"
#include "platform/Scheduler.h"
#include "platform/ScreenCaptureAccess.h"
#include "platform/Screens.h"
#include "platform/SystemSounds.h"
#include "platform/TemporaryDirectory.h"
#include "services/CaptureFailureReport.h"
#include "services/RecentCapturesManager.h"
#include "services/SettingsStore.h"
#include "views/capture/OfficialCaptureToolbarView.h"
#include "views/markup/MarkupWindow.h"
#include "views/pin/PinnedCaptureWindow.h"

namespace {

const QString toolbarTitle = QStringLiteral("Clipwren Capture");
const QString captureProgramName = QStringLiteral("clipwren-capture");
// The tool's status for a selection the user cancelled.
constexpr int cancelledExitStatus = 1;

}  // namespace

CaptureService::CaptureService(SettingsStore& settingsStore, Outputs outputs, Facilities facilities,
                               QObject* parent)
    : QObject(parent), settingsStore_(settingsStore), outputs_(outputs), platform_(facilities) {
    connect(&outputs_.recentCapturesManager, &RecentCapturesManager::recentCapturesChanged, this,
            &CaptureService::removeViewerCopiesOfGoneCaptures);
}

CaptureService::~CaptureService() {
    removeEscapeMonitors();
    hideToolbarImmediately();
    stopCountdown();
    // The card and the pins hold on to this service: they go first.
    delete previewWindow_.data();
    for (const QPointer<PinnedCaptureWindow>& pin : std::as_const(pins_)) {
        delete pin.data();
    }
    const QList<MarkupWindow*> markupWindows = this->markupWindows();
    markupSessions_.clear();
    for (MarkupWindow* window : markupWindows) {
        window->disconnect(this);
        delete window;
    }
    // Quitting while a tool runs: end it and leave none of its files behind.
    platform_.captureTool.terminateAll();
    for (const QString& path : std::as_const(pendingCaptureFiles_)) {
        QFile::remove(path);
        QFile::remove(thumbnailPathFor(path));
        QFile::remove(selectionPathFor(path));
    }
}

QStringList CaptureService::captureToolArguments(CaptureMode mode) {
    // The tool's own modes: area is a drag (a click without one cancels),
    // window a click on a window with its frame, screen the whole root window.
    switch (mode) {
        case CaptureMode::area:
            return {QStringLiteral("--mode"), QStringLiteral("area")};
        case CaptureMode::window:
            return {QStringLiteral("--mode"), QStringLiteral("window")};
        case CaptureMode::fullScreen:
            return {QStringLiteral("--mode"), QStringLiteral("screen")};
    }
    return {};
}

void CaptureService::startCapture(std::chrono::seconds delay) {
    if (!settingsStore_.hasCompletedOnboarding()) {
        return;
    }
    removeEscapeMonitors();
    hideToolbarImmediately();
    dismissOverlays();
    toolbarDelay_ = std::clamp(delay, std::chrono::seconds(0), longestDelay);
    setSelectedMode(CaptureMode::area);
    setState(CaptureState::toolbar());
    if (platform_.environment.isUnderTestHarness()) {
        return;
    }
    showToolbar();
}

void CaptureService::selectMode(CaptureMode mode) {
    if (state_.kind() == CaptureState::Kind::toolbar && toolbarDelay_ > std::chrono::seconds(0)) {
        captureAfter(mode, std::exchange(toolbarDelay_, std::chrono::seconds(0)));
        return;
    }
    toolbarDelay_ = std::chrono::seconds(0);
    setSelectedMode(mode);
    hideToolbarImmediately();
    dismissOverlays();
    beginSystemCapture(captureToolArguments(mode), mode);
}

void CaptureService::captureText(CaptureMode mode) {
    setSelectedMode(mode);
    hideToolbarImmediately();
    dismissOverlays();
    beginSystemCapture(captureToolArguments(mode), mode, Output::text);
}

void CaptureService::showToolbar() {
    const auto screen = platform_.screens.mainScreen();
    if (!screen) {
        return;
    }
    hideToolbarImmediately();

    const QRect frame(screen->frame.x() + screen->frame.width() / 2 - toolbarWidth / 2,
                      screen->visibleFrame.top() + toolbarTopMargin, toolbarWidth, toolbarHeight);
    auto* panel = new FloatingPanel(frame, FloatingPanel::Style::nonActivating,
                                    platform_.panelWindowHints, toolbarTitle);
    panel->setLevel(FloatingPanel::statusLevel);
    panel->setKeys(PanelWindowHints::Keys::escape);
    panel->setContentView(new OfficialCaptureToolbarView(*this, panel->translucent()));
    panel->makeKeyAndOrderFront();
    toolbarWindow_ = panel;

    installEscapeMonitors();
}

void CaptureService::hideToolbarImmediately() {
    if (!toolbarWindow_) {
        return;
    }
    FloatingPanel* panel = toolbarWindow_;
    toolbarWindow_ = nullptr;
    // The toolbar may be hidden from one of its own button handlers.
    panel->takeDown();
}

void CaptureService::dismissOverlays() {
    removeEscapeMonitors();
    stopCountdown();
}

void CaptureService::installEscapeMonitors() {
    removeEscapeMonitors();
    QPointer<CaptureService> self(this);
    escapeMonitorLocal_ = platform_.keyMonitors.addLocalKeyDownMonitor([self](int keyCode) {
        if (keyCode != KeyMonitors::escapeKeyCode) {
            return false;
        }
        if (self) {
            self->cancelSession();
        }
        return true;
    });
    escapeMonitorGlobal_ = platform_.keyMonitors.addGlobalKeyDownMonitor([self](int keyCode) {
        if (keyCode == KeyMonitors::escapeKeyCode && self) {
            self->cancelSession();
        }
    });
}

void CaptureService::removeEscapeMonitors() {
    if (escapeMonitorLocal_) {
        platform_.keyMonitors.removeMonitor(*escapeMonitorLocal_);
        escapeMonitorLocal_.reset();
    }
    if (escapeMonitorGlobal_) {
        platform_.keyMonitors.removeMonitor(*escapeMonitorGlobal_);
        escapeMonitorGlobal_.reset();
    }
}

void CaptureService::cancelSession() {
    // The global monitor also sees presses in our own windows, so this may run
    // twice for one press; the second run changes nothing visible.
    removeEscapeMonitors();
    hideToolbarImmediately();
    dismissOverlays();
    toolbarDelay_ = std::chrono::seconds(0);
    setState(CaptureState::idle());
}

void CaptureService::beginSystemCapture(const QStringList& arguments, CaptureMode mode,
                                        Output output) {
    setState(CaptureState::capturing(mode));
    removeEscapeMonitors();

    if (!platform_.screenCaptureAccess.preflight() && !platform_.screenCaptureAccess.request()) {
        // The desktop will never ask again, which is said, or asks the user
        // now, and the capture follows an answer that allows it.
        if (const QString remedy = platform_.screenCaptureAccess.refusalRemedy();
            !remedy.isEmpty()) {
            reportCaptureFailure(CaptureFailureReport::accessRefused(remedy));
        } else {
            captureAwaitingAccess_ = CaptureAwaitingAccess{arguments, mode, output};
            qWarning(
                "Clipwren: the desktop asks whether Clipwren may take screenshots; the capture "
                "follows once that is allowed.");
        }
        setState(CaptureState::idle());
        return;
    }
    const auto directory = platform_.temporaryDirectory.path();
    if (!directory) {
        reportCaptureFailure(CaptureFailureReport::noPrivateFolder());
        setState(CaptureState::idle());
        return;
    }
    const QString outputPath = makeTemporaryCapturePath(*directory);
    platform_.scheduler.runAfter(toolStartDelay, this, [this, arguments, outputPath, mode, output] {
        launchCaptureTool(arguments, outputPath, mode, output);
    });
}

void CaptureService::screenCaptureAccessAnswered() {
    if (!captureAwaitingAccess_) {
        return;
    }
    const CaptureAwaitingAccess awaiting = *captureAwaitingAccess_;
    captureAwaitingAccess_.reset();
    if (!platform_.screenCaptureAccess.preflight()) {
        const QString remedy = platform_.screenCaptureAccess.refusalRemedy();
        reportCaptureFailure(remedy.isEmpty() ? CaptureFailureReport::accessUnanswered()
                                              : CaptureFailureReport::accessRefused(remedy));
        return;
    }
    // A capture started since then goes first; this one was the user's wish of before.
    if (state_.kind() == CaptureState::Kind::idle) {
        beginSystemCapture(awaiting.arguments, awaiting.mode, awaiting.output);
    }
}

void CaptureService::launchCaptureTool(const QStringList& arguments, const QString& outputPath,
                                       CaptureMode mode, Output output) {
    pendingCaptureFiles_.insert(outputPath);
    QPointer<CaptureService> self(this);
    // A tool that writes no thumbnail leaves the app to make its own.
    // An area capture tells the area it took, to be taken again later.
    const QStringList selection =
        mode == CaptureMode::area
            ? QStringList{QStringLiteral("--selection-file"), selectionPathFor(outputPath)}
            : QStringList();
    const CaptureTool::Launch launch = platform_.captureTool.launch(
        arguments + selection +
            QStringList{QStringLiteral("--thumbnail"), thumbnailPathFor(outputPath), outputPath},
        [self, outputPath, mode, output](int exitStatus, const QString& complaint) {
            if (!self) {
                return;
            }
            self->platform_.scheduler.post(
                self, [self, exitStatus, complaint, outputPath, mode, output] {
                    if (self) {
                        self->finishCaptureToolRun(exitStatus, complaint, outputPath, mode, output);
                    }
                });
        });
    if (!launch.started) {
        discardCaptureFile(outputPath);
        reportCaptureFailure(launch.programMissing
                                 ? CaptureFailureReport::programMissing(captureProgramName)
                                 : CaptureFailureReport::programCannotStart(launch.error));
        setState(CaptureState::idle());
    }
}

void CaptureService::finishCaptureToolRun(int exitStatus, const QString& complaint,
                                          const QString& outputPath, CaptureMode mode,
                                          Output output) {
    if (exitStatus != 0 || !QFile::exists(outputPath)) {
        discardCaptureFile(outputPath);
        // A cancel is the user's choice and says nothing.
        if (exitStatus == 0) {
            reportCaptureFailure(CaptureFailureReport::noReadablePicture());
        } else if (exitStatus != cancelledExitStatus) {
            reportCaptureFailure(CaptureFailureReport::programFailed(
                exitStatus, complaint, QFileInfo(outputPath).absolutePath()));
        }
        setState(CaptureState::idle());
        return;
    }
    // Reading a large screenshot takes a while: keep it off the main thread.
    // Only the header is looked at here; the thumbnail is the tool's when it
    // wrote one, or else decoded later. The files stay pending until read.
    platform_.scheduler.runInBackground(
        this, [this, outputPath, mode, output]() -> std::function<void()> {
            CapturedImagePointer image =
                CapturedImage::fromFile(outputPath, CapturedImage::Thumbnail::later);
            if (image) {
                if (QImage thumbnail = image->thumbnailFromToolFile(thumbnailPathFor(outputPath));
                    !thumbnail.isNull()) {
                    image = image->withThumbnail(std::move(thumbnail));
                }
            }
            return [this, image, outputPath, mode, output] {
                finishReadingCapture(image, outputPath, mode, output);
            };
        });
}

void CaptureService::finishReadingCapture(CapturedImagePointer image, const QString& outputPath,
                                          CaptureMode mode, Output output) {
    const std::optional<QRect> area =
        mode == CaptureMode::area ? readSelectionFile(selectionPathFor(outputPath)) : std::nullopt;
    discardCaptureFile(outputPath);
    // The tool already cancels a click without a drag; a picture this small
    // from an area selection can only be such a click, so it stays a cancel.
    if (image && mode == CaptureMode::area && image->pixelSize().width() <= smallestAreaEdge &&
        image->pixelSize().height() <= smallestAreaEdge) {
        setState(CaptureState::idle());
        return;
    }
    if (!image) {
        reportCaptureFailure(CaptureFailureReport::noReadablePicture());
        setState(CaptureState::idle());
        return;
    }
    if (area) {
        settingsStore_.setLastCaptureArea(*area);
    }
    if (output == Output::text) {
        // The session ends here; the text follows when it has been read.
        setState(CaptureState::idle());
        if (settingsStore_.captureSound()) {
            platform_.systemSounds.play(captureSoundName);
        }
        readText(image, QUuid::createUuid(), QString());
        return;
    }
    if (image->thumbnail().isNull()) {
        handleCapturedImageBeforeThumbnail(image);
    } else {
        handleCapturedImage(image);
    }
}

void CaptureService::reportCaptureFailure(const CaptureFailureReport& report) {
    qWarning("Clipwren: the screenshot was not taken: %s", qPrintable(report.logLine));
    platform_.notifications.notify({CaptureFailureReport::summary, report.body, QString(), {}});
}

void CaptureService::discardCaptureFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(thumbnailPathFor(path));
    QFile::remove(selectionPathFor(path));
    pendingCaptureFiles_.remove(path);
}

QString CaptureService::thumbnailPathFor(const QString& capturePath) {
    QString path = capturePath;
    if (path.endsWith(QLatin1String(".png"))) {
        path.chop(4);
    }
    return path + QStringLiteral("-thumbnail.ppm");
}

QString CaptureService::selectionPathFor(const QString& capturePath) {
    QString path = capturePath;
    if (path.endsWith(QLatin1String(".png"))) {
        path.chop(4);
    }
    return path + QStringLiteral("-area.txt");
}

QString CaptureService::makeTemporaryCapturePath(const QString& directory) const {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QDir(directory).filePath(QStringLiteral("Clipwren-%1.png").arg(uuid));
}

void CaptureService::setState(CaptureState state) {
    state_ = state;
    emit stateChanged();
}

void CaptureService::setSelectedMode(CaptureMode mode) {
    selectedMode_ = mode;
    emit selectedModeChanged();
}
