#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "app/FloatingPanel.h"
#include "models/CaptureMode.h"
#include "models/CaptureResult.h"
#include "models/CaptureState.h"
#include "models/CapturedImage.h"
#include "models/ImageFormat.h"
#include "platform/FileManager.h"
#include "platform/KeyMonitors.h"
#include "platform/Screens.h"
#include "services/SaveService.h"

struct CaptureFailureReport;
class CaptureBytesStore;
class CaptureTool;
class ClipboardService;
class Clock;
class Dialogs;
class FileManager;
class FolderBookmarks;
class Notifications;
class PanelWindowHints;
class MarkupWindow;
class PinnedCaptureWindow;
class ProcessEnvironment;
class RecentCapturesManager;
class Scheduler;
class ScreenCaptureAccess;
class Screens;
class SettingsStore;
class SystemSounds;
class TemporaryDirectory;
class TextRecognizer;
class Workspace;
class CapturePreviewGlassView;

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
        // What the preview card uses: the rename alert, the image viewer and
        // the temporary file it hands to the viewer.
        Dialogs& dialogs;
        Workspace& workspace;
        FileManager& fileManager;
        // Where a screenshot that was not taken or not saved is reported.
        Notifications& notifications;
        // Where recent captures keep their bytes; null keeps them in memory.
        CaptureBytesStore* captureBytesStore = nullptr;
        // What reads the text in a capture; null: Copy Text says it cannot.
        TextRecognizer* textRecognizer = nullptr;
    };

    // The toolbar panel's size, and its distance below the top of the work area.
    static constexpr int toolbarWidth = 440;
    static constexpr int toolbarHeight = 70;
    static constexpr int toolbarTopMargin = 18;
    // The capture tool starts this long after the mode is chosen.
    static constexpr std::chrono::milliseconds toolStartDelay{150};
    // An area selection this small (a click without a drag) counts as a cancel.
    static constexpr int smallestAreaEdge = 2;
    // The preview panel's size where the screen has room for it, and its
    // distance from the edges of the screen's work area.
    static constexpr QSize previewSize{320, 280};
    static constexpr int previewEdgeMargin = 24;
    // The sound of a capture taken, when the settings ask for it.
    static inline const QString captureSoundName = QStringLiteral("Tink");

    CaptureService(SettingsStore& settingsStore, Outputs outputs, Facilities facilities,
                   QObject* parent = nullptr);
    ~CaptureService() override;

    // What a capture session makes of its picture: the capture itself, or the
    // text in it.
    enum class Output { picture, text };

    // Shows the mode toolbar; with a delay, the mode picked there is captured
    // once the delay's countdown has run out.
    void startCapture(std::chrono::seconds delay = std::chrono::seconds(0));
    void selectMode(CaptureMode mode);
    // Captures in the mode after a countdown of `delay` (none: at once). The
    // countdown shows on the pointer's screen; Escape or a click on it
    // cancels. An Area or Window selection starts when it has run out.
    void captureAfter(CaptureMode mode, std::chrono::seconds delay,
                      Output output = Output::picture);
    // Captures the area of the last completed Area capture again, at once and
    // without a selection. Without one, or when it no longer lies on the
    // screens (which is said), the Area selection runs instead.
    void captureLastArea(Output output = Output::picture);
    // The same after a countdown of `delay`, as captureAfter().
    void captureLastAreaAfter(std::chrono::seconds delay, Output output = Output::picture);
    // The longest delay a timed capture accepts.
    static constexpr std::chrono::seconds longestDelay{60};
    // The countdown's seconds left, and its panel, while one runs.
    int countdownSecondsLeft() const { return countdownSecondsLeft_; }
    FloatingPanel* countdownWindow() const { return countdownWindow_; }
    // Captures in `mode` as selectMode() does, but copies the text in the
    // picture instead of the picture: nothing is saved, listed or shown.
    void captureText(CaptureMode mode);

    const CaptureState& state() const { return state_; }
    CaptureMode selectedMode() const { return selectedMode_; }
    const std::optional<CaptureResult>& currentResult() const { return currentResult_; }
    FloatingPanel* toolbarWindow() const { return toolbarWindow_; }
    FloatingPanel* previewWindow() const { return previewWindow_; }

    // The tool's arguments for a mode, before the output path.
    static QStringList captureToolArguments(CaptureMode mode);

    // Turns a successful tool run into the program's outputs; always ends in
    // `idle`. The image comes with its thumbnail.
    void handleCapturedImage(const CapturedImagePointer& image);

    // The preview panel's frame on a screen: the bottom-right corner of its
    // work area, shrunk to fit a small one.
    static QRect clampedPreviewFrame(QSize size, const ScreenGeometry& screen);

    // The preview card's file actions on the last capture. Each leaves
    // everything as it was when there is nothing to act on or the action fails.
    void saveAs();
    void rename(const QString& newName);
    void deleteFile();

    // Puts a recent capture back on the clipboard; its bytes are read back
    // from disk when they were kept there. A picture that can no longer be
    // read is said on stderr and the desktop, and the clipboard is left empty.
    void copyAgain(const CaptureResult& capture);
    // Tells whether a tray shows our icon now; without one, each capture is
    // also announced by a desktop notice when the settings ask for it.
    void setTrayHostPresent(std::function<bool()> present) {
        trayHostPresent_ = std::move(present);
    }

    // Pins the capture over the other windows on the pointer's screen; a
    // picture that can no longer be read is said instead.
    void pinCapture(const CaptureResult& capture);
    // The pins open now, oldest first.
    QList<PinnedCaptureWindow*> pins() const;

    // Opens the capture in a markup window on the pointer's screen, or brings
    // up the one it is open in. While it is open, the capture's card stays.
    void openMarkup(const CaptureResult& capture);
    // Opens a PNG or JPEG file in a markup window; what cannot be read is
    // said on stderr and the desktop, and false is returned.
    bool openMarkupOfFile(const QString& path);
    // The markup windows open now, oldest first.
    QList<MarkupWindow*> markupWindows() const;
    // Whether the capture is open in a markup window.
    bool isMarkingUp(const QUuid& id) const;
    // Closes every markup window, each asking about marks not saved; false
    // when one of them stays open (the user cancelled).
    bool closeMarkupWindows();

    // Reads the text in the capture off the main thread and puts it on the
    // clipboard as plain text; said on its card when that shows it, else by a
    // desktop notice. A picture without text leaves the clipboard as it was.
    void copyText(const CaptureResult& capture);
    // Whether the text of this capture, or of any, is being read now.
    bool isReadingText(const QUuid& id) const { return readingText_.contains(id); }
    bool isReadingText() const { return !readingText_.isEmpty(); }

    // A file written for the image viewer for a capture that has none of its
    // own; it is removed once the capture has left the recent list.
    void keepViewerCopy(const QUuid& id, const QString& path);

    // The user answered the desktop's question on screenshots after the
    // capture that asked it had ended: that capture runs now when allowed and
    // nothing else is under way, and a refusal is said.
    void screenCaptureAccessAnswered();

signals:
    void stateChanged();
    void selectedModeChanged();
    void currentResultChanged();
    void readingTextChanged();

private:
    void showThumbnailPreview(const CaptureResult& result);
    void dismissPreview();
    std::optional<ScreenGeometry> previewScreen() const;
    // Points the capture and its recent entry at a file it now has.
    void adoptSavedFile(const QUuid& id, const QUrl& location);
    void showToolbar();
    void hideToolbarImmediately();
    void startCountdown(CaptureMode mode, std::chrono::seconds delay, bool lastArea, Output output);
    // selectMode() or captureText(), as the output asks.
    void captureNow(CaptureMode mode, Output output);
    void showCountdown();
    void scheduleCountdownTick();
    void countdownTick();
    // Ends a countdown under way, without capturing.
    void stopCountdown();
    void dismissOverlays();
    void installEscapeMonitors();
    void removeEscapeMonitors();
    void cancelSession();
    void beginSystemCapture(const QStringList& arguments, CaptureMode mode,
                            Output output = Output::picture);
    void launchCaptureTool(const QStringList& arguments, const QString& outputPath,
                           CaptureMode mode, Output output);
    void finishCaptureToolRun(int exitStatus, const QString& complaint, const QString& outputPath,
                              CaptureMode mode, Output output);
    void finishReadingCapture(CapturedImagePointer image, const QString& outputPath,
                              CaptureMode mode, Output output);
    // Reads the text of the picture on a worker, then copies it and says so.
    // `id` names the capture while it is read; `name` is how notices call it.
    void readText(const CapturedImagePointer& image, const QUuid& id, const QString& name);
    void finishReadingText(const QUuid& id, const QString& name, const QString& text,
                           const QString& problem);
    // The card when it is up and shows this capture.
    CapturePreviewGlassView* cardShowing(const QUuid& id) const;
    // The pipeline for an image read without its thumbnail: clipboard and save
    // at once, the thumbnail on a worker meanwhile, the rest once it is there.
    void handleCapturedImageBeforeThumbnail(const CapturedImagePointer& image);
    // Where a capture was saved, or why it was not.
    struct SavedFile {
        std::optional<QUrl> location;
        std::optional<SaveService::Failure> failure;
    };
    // Clipboard, then the save folder.
    SavedFile offerAndSave(const CapturedImagePointer& image);
    // The record, the recent list, the session's end, the preview and the
    // sound; then the report of a save that failed.
    void recordCapture(const CapturedImagePointer& image, const SavedFile& saved);
    // Writes the capture's bytes to a private file off the main thread, then
    // lets its recent entry and the current result read them from there: the
    // clipboard alone keeps them in memory while it offers the picture.
    void keepBytesOnDisk(const CaptureResult& result);
    // The desktop notice of a finished capture, for desktops without a tray:
    // its name, "Copied", and Open and Show in Folder for a saved file. Not
    // when the card came up under the pointer.
    void announceCapture(const CaptureResult& result);
    // Tells stderr and the desktop that the capture's file was not written;
    // the notice offers Save As for it.
    void reportSaveFailure(const CaptureResult& result, const SaveService::Failure& failure);
    // The capture with this id while it is current or recent; nothing once it has gone.
    std::optional<CaptureResult> findCapture(const QUuid& id) const;
    // Says that a notice's capture has gone from the recent list.
    void reportCaptureGone();
    // Asks where to save a copy of the capture and points it at that file. By
    // value: the panel is modal, and a capture made meanwhile becomes current.
    void saveCopy(CaptureResult result);
    // Takes back what was offered and saved for a capture whose pixels turned
    // out not to decode, and ends the session.
    void withdrawCapture(const CapturedImagePointer& image, const std::optional<QUrl>& savedURL);
    // Tells stderr and the desktop why a capture could not be taken.
    void reportCaptureFailure(const CaptureFailureReport& report);
    // Tells stderr and the desktop that `what` ("copied", "pinned") failed
    // because the capture's picture can no longer be read.
    void reportUnreadablePicture(const CaptureResult& capture, const QString& what);
    // Removes a capture file the tool was given, and its thumbnail.
    void discardCaptureFile(const QString& path);
    // Where the tool writes the thumbnail of the capture it writes at `capturePath`.
    static QString thumbnailPathFor(const QString& capturePath);
    // Where the tool of an area capture writes the area it took.
    static QString selectionPathFor(const QString& capturePath);
    // The area in a file the tool wrote; nothing for a missing or odd one.
    static std::optional<QRect> readSelectionFile(const QString& path);
    // Whether the area lies wholly on the screens there are now.
    bool liesOnTheScreens(const QRect& area) const;
    void removeViewerCopiesOfGoneCaptures();
    SavedFile saveIntoSaveFolder(const CapturedImagePointer& image);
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
    // The delay the toolbar's mode waits for, while the toolbar is up.
    std::chrono::seconds toolbarDelay_{0};
    QPointer<FloatingPanel> countdownWindow_;
    int countdownSecondsLeft_ = 0;
    // The countdown ends in the last area's capture, not the mode's selection,
    // and in this output.
    bool countdownTakesLastArea_ = false;
    Output countdownOutput_ = Output::picture;
    // The next second of the countdown: deleting it cancels the job.
    QObject* countdownTask_ = nullptr;
    QPointer<FloatingPanel> previewWindow_;
    // Each closes itself; those still open go with this service.
    QList<QPointer<PinnedCaptureWindow>> pins_;
    std::function<bool()> trayHostPresent_ = [] { return true; };
    std::optional<KeyMonitors::MonitorId> escapeMonitorLocal_;
    std::optional<KeyMonitors::MonitorId> escapeMonitorGlobal_;
    // Output files of tool runs that have not finished yet.
    QSet<QString> pendingCaptureFiles_;
    // Files handed to the image viewer, by the capture they show.
    QHash<QUuid, QString> viewerCopies_;
    // The capture that brought up the desktop's question on screenshots,
    // until the user answers it.
    struct CaptureAwaitingAccess {
        QStringList arguments;
        CaptureMode mode;
        Output output;
    };
    std::optional<CaptureAwaitingAccess> captureAwaitingAccess_;
    // The captures whose text is being read.
    QSet<QUuid> readingText_;

    // A picture open in a markup window, and where its marks are saved.
    struct MarkupSession {
        QPointer<MarkupWindow> window;
        // The capture it came from; none for a file opened by name.
        std::optional<QUuid> captureId;
        QString name;
        // The file Save writes over, in its format; none for a capture that
        // was only copied.
        std::optional<QString> path;
        ImageFormat format = ImageFormat::png;
        // The file as it was when opened or last saved; nothing when it was not there.
        std::optional<FileManager::FileStamp> stamp;
    };
    // Opens a markup window on the picture for the session.
    void openMarkupWindow(QImage picture, std::shared_ptr<MarkupSession> session);
    // What the window's Save does: writes over the file (asking first when
    // it changed on disk meanwhile), then updates the capture and the clipboard.
    bool saveMarkup(MarkupSession& session, const QImage& picture);
    bool saveMarkupAs(MarkupSession& session, const QImage& picture);
    void copyMarkup(const QImage& picture);
    // Says on stderr and the desktop why the marks were not saved.
    void reportMarkupNotSaved(const QString& name, const QString& reason);
    // Points the capture and its recent entry at its edited picture.
    void adoptEditedPicture(const QUuid& id, const CapturedImagePointer& image);
    void markupWindowClosed(const std::shared_ptr<MarkupSession>& session);
    QList<std::shared_ptr<MarkupSession>> markupSessions_;
};
