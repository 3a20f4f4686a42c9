#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

#include "doubles/FakePlatform.h"
#include "models/ImageFormat.h"
#include "platform/linux/CacheCaptureBytesStore.h"
#include "platform/linux/LocalFileManager.h"
#include "platform/linux/QtScheduler.h"
#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "services/RecentCapturesManager.h"
#include "services/SaveService.h"
#include "services/SettingsStore.h"

// The capture pipeline as the program assembles it: the real clipboard, save
// and recent-list services on the real scheduler and file system, with doubles
// only for the capture tool and the desktop around it. Files are saved into
// the Desktop of the process's HOME, recent captures' bytes kept in its cache.
class CapturePipelineRig {
public:
    explicit CapturePipelineRig(ImageFormat format);

    // Chooses full screen and waits until the tool has been started; then
    // writes `png` where the tool was told to. False when the tool never ran.
    bool startToolRun(const QByteArray& png);
    // The tool exits successfully; returns once the capture is on the
    // clipboard, saved, in the recent list and has its thumbnail.
    bool finishToolRun();
    // Removes the files saved so far.
    void removeSavedFiles();
    // Returns once every recent capture keeps its bytes on disk; false on timeout.
    bool waitUntilRecentBytesAreOnDisk();

    const RecentCapturesManager& recentCaptures() const { return recentCaptures_; }

    // Runs the event loop until `done` answers true; false on timeout.
    static bool processEventsUntil(const std::function<bool()>& done,
                                   std::chrono::milliseconds timeout);

private:
    bool captureIsDelivered(const QUuid& previous) const;

    FakePlatform fakes_;
    QtScheduler scheduler_;
    LocalFileManager fileManager_;
    CacheCaptureBytesStore captureBytesStore_;
    SettingsStore settings_;
    ClipboardService clipboardService_;
    SaveService saveService_;
    RecentCapturesManager recentCaptures_;
    CaptureService service_;
    QStringList savedFiles_;
};
