/*
 * Drives one capture at a time through the real services, with the capture tool played by a
 * double. A capture takes two calls in order: startToolRun() selects the mode, waits for the
 * launch and writes the picture, then finishToolRun() lets the tool exit and waits for the result.
 * Both waits run the event loop on the calling thread, since the services need it to make
 * progress. Paths of delivered captures are remembered until removeSavedFiles() deletes them.
 */
#include "CapturePipelineRig.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <algorithm>

namespace {

// Applies to each wait separately, so a full capture can take two of these before it is given up.
constexpr std::chrono::seconds stepTimeout{60};

}  // namespace

// Members are built in the order the header declares them, whatever the order here. The doubles,
// scheduler and file manager come first because the services are constructed from them.
CapturePipelineRig::CapturePipelineRig(ImageFormat format)
    : settings_(fakes_.preferences, fakes_.folderBookmarks, fakes_.loginItems, fakes_.clock),
      saveService_(settings_, fileManager_, fakes_.dialogs),
      recentCaptures_(scheduler_, fakes_.workspace),
      service_(
          settings_, CaptureService::Outputs{clipboardService_, saveService_, recentCaptures_},
          CaptureService::Facilities{
              fakes_.captureTool, fakes_.screenCaptureAccess, fakes_.keyMonitors, fakes_.screens,
              fakes_.panelWindowHints, fakes_.environment, fakes_.temporaryDirectory, scheduler_,
              fakes_.folderBookmarks, fakes_.systemSounds, fakes_.clock, fakes_.dialogs,
              fakes_.workspace, fileManager_, fakes_.notifications, &captureBytesStore_}) {
    // The preview card is a window of its own, drawn after the pipeline is done.
    fakes_.environment.variables.insert(QStringLiteral("XCTestConfigurationFilePath"));
    settings_.setHasCompletedOnboarding(true);
    settings_.setCaptureSound(false);
    settings_.setImageFormat(format);
}

bool CapturePipelineRig::startToolRun(const QByteArray& png) {
    // The double keeps its earlier runs, so a launch shows as a longer list, not as a list that is
    // no longer empty.
    const qsizetype runsBefore = fakes_.captureTool.runs.size();
    service_.selectMode(CaptureMode::fullScreen);
    const bool launched = processEventsUntil(
        [&] { return fakes_.captureTool.runs.size() > runsBefore; }, stepTimeout);
    if (!launched) {
        return false;
    }
    // Flushed before returning true, so the whole PNG is in the file when the tool is told to
    // finish.
    QFile output(fakes_.captureTool.outputPath());
    return output.open(QIODevice::WriteOnly) && output.write(png) == png.size() && output.flush();
}

bool CapturePipelineRig::finishToolRun() {
    const auto& previous = service_.currentResult();
    // Copied before the tool finishes, because the current result changes during the wait. Without
    // it the previous capture could pass as the new one; before the first capture the id is null.
    const QUuid previousId = previous ? previous->id() : QUuid();
    fakes_.captureTool.finish(0);
    const bool delivered =
        processEventsUntil([&] { return captureIsDelivered(previousId); }, stepTimeout);
    if (delivered) {
        // Safe to dereference: a delivered capture has a result with a saved URL.
        savedFiles_.append(service_.currentResult()->savedURL()->toLocalFile());
    }
    return delivered;
}

// Polled between events, so it only looks and changes nothing. A new id alone is not enough,
// because the list entry, thumbnail, clipboard and file may arrive at different moments.
bool CapturePipelineRig::captureIsDelivered(const QUuid& previous) const {
    const auto& current = service_.currentResult();
    if (!current || current->id() == previous || !current->savedURL()) {
        return false;
    }
    const auto& recent = recentCaptures_.recentCaptures();
    if (recent.isEmpty() || recent.constFirst().id() != current->id()) {
        return false;
    }
    if (!current->image() || current->image()->thumbnail().isNull()) {
        return false;
    }
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (offered == nullptr || !offered->hasFormat(QStringLiteral("image/png"))) {
        return false;
    }
    return QFile::exists(current->savedURL()->toLocalFile());
}

void CapturePipelineRig::removeSavedFiles() {
    for (const QString& path : std::as_const(savedFiles_)) {
        QFile::remove(path);
    }
    savedFiles_.clear();
}

// An empty recent list counts as done and returns true at once.
bool CapturePipelineRig::waitUntilRecentBytesAreOnDisk() {
    return processEventsUntil(
        [this] {
            const QList<CaptureResult>& recent = recentCaptures_.recentCaptures();
            return std::all_of(recent.begin(), recent.end(), [](const CaptureResult& result) {
                return !result.image()->holdsBytesInMemory();
            });
        },
        stepTimeout);
}

bool CapturePipelineRig::processEventsUntil(const std::function<bool()>& done,
                                            std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    // Wakes the wait now and then, so a pipeline that never finishes ends in a timeout.
    QTimer wake;
    wake.start(std::chrono::milliseconds(100));
    // The condition is tested before the deadline, so work finished by the last batch of events
    // still counts. If it holds at the start, no events are processed.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
