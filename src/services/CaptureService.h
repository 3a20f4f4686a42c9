#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <optional>

#include "app/FloatingPanel.h"
#include "models/CaptureMode.h"
#include "models/CaptureResult.h"
#include "models/CaptureState.h"
#include "models/CapturedImage.h"
#include "platform/KeyMonitors.h"

class CaptureTool;
class ClipboardService;
class Clock;
class FolderBookmarks;
class PanelWindowHints;
class ProcessEnvironment;
class RecentCapturesManager;
class SaveService;
class Scheduler;
class ScreenCaptureAccess;
class Screens;
class SettingsStore;
class SystemSounds;
class TemporaryDirectory;

// Runs captures: shows the mode toolbar, runs the capture tool into a private
// temporary file, and hands a successful picture to the pipeline. It owns the
// toolbar panel and the Escape monitors of a session, and every temporary file
// of a tool run still in progress.
class CaptureService : public QObject {
    Q_OBJECT

public:
    // Where a finished capture goes.
    struct Outputs {
        ClipboardService& clipboardService;
        SaveService& saveService;
        RecentCapturesManager& recentCapturesManager;
    };

    // The platform facilities a capture uses.
    struct Facilities {
        CaptureTool& captureTool;
        ScreenCaptureAccess& screenCaptureAccess;
        KeyMonitors& keyMonitors;
        Screens& screens;
        PanelWindowHints& panelWindowHints;
        ProcessEnvironment& environment;
        TemporaryDirectory& temporaryDirectory;
        Scheduler& scheduler;
        FolderBookmarks& folderBookmarks;
        SystemSounds& systemSounds;
        const Clock& clock;
    };

    // The toolbar panel's size, and its distance below the top of the work area.
    static constexpr int toolbarWidth = 440;
    static constexpr int toolbarHeight = 70;
    static constexpr int toolbarTopMargin = 18;
    // The capture tool starts this long after the mode is chosen.
    static constexpr std::chrono::milliseconds toolStartDelay{150};
    // An area selection this small (a click without a drag) counts as a cancel.
    static constexpr int smallestAreaEdge = 2;

    CaptureService(SettingsStore& settingsStore, Outputs outputs, Facilities facilities,
                   QObject* parent = nullptr);
    ~CaptureService() override;

    void startCapture();
    void selectMode(CaptureMode mode);

    const CaptureState& state() const { return state_; }
    CaptureMode selectedMode() const { return selectedMode_; }
    const std::optional<CaptureResult>& currentResult() const { return currentResult_; }
    FloatingPanel* toolbarWindow() const { return toolbarWindow_; }

    // The tool's arguments for a mode, before the output path.
    static QStringList captureToolArguments(CaptureMode mode);

    // Turns a successful tool run into the program's outputs; always ends in
    // `idle`. `decoded` is the image's bitmap when the caller has just decoded it.
    void handleCapturedImage(const CapturedImagePointer& image, const QImage& decoded = QImage());

signals:
    void stateChanged();
    void selectedModeChanged();
    void currentResultChanged();

private:
    void showToolbar();
    void hideToolbarImmediately();
    void dismissOverlays();
    void installEscapeMonitors();
    void removeEscapeMonitors();
    void cancelSession();
    void beginSystemCapture(const QStringList& arguments, CaptureMode mode);
    void launchCaptureTool(const QStringList& arguments, const QString& outputPath,
                           CaptureMode mode);
    void finishCaptureToolRun(int exitStatus, const QString& outputPath, CaptureMode mode);
    void finishReadingCapture(CapturedImagePointer image, const QImage& decoded,
                              const QString& outputPath, CaptureMode mode);
    void discardCaptureFile(const QString& path);
    std::optional<QUrl> saveIntoSaveFolder(const CapturedImagePointer& image,
                                           const QImage& decoded);
    QString makeTemporaryCapturePath(const QString& directory) const;
    void setState(CaptureState state);
    void setSelectedMode(CaptureMode mode);

    SettingsStore& settingsStore_;
    Outputs outputs_;
    Facilities platform_;

    CaptureState state_ = CaptureState::idle();
    CaptureMode selectedMode_ = CaptureMode::area;
    std::optional<CaptureResult> currentResult_;
    QPointer<FloatingPanel> toolbarWindow_;
    std::optional<KeyMonitors::MonitorId> escapeMonitorLocal_;
    std::optional<KeyMonitors::MonitorId> escapeMonitorGlobal_;
    // Output files of tool runs that have not finished yet.
    QSet<QString> pendingCaptureFiles_;
};
