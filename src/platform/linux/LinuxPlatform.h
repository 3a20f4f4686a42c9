#pragma once

#include <memory>

#include "platform/Platform.h"
#include "platform/linux/session/DesktopSession.h"
#include "platform/linux/session/SessionBackends.h"

class CacheCaptureBytesStore;
class CanberraSystemSounds;
class DesktopKeyBinding;
class CaptureTool;
class GlobalHotKeys;
class KeyMonitors;
class Screens;
class HyprlandIpc;
class SwayIpc;
struct SessionChoice;
class WlCopyClipboard;
class FreedesktopNotifications;
class FreedesktopWorkspace;
class LocalFileManager;
class LocalSocketReopenChannel;
class ReopenChannel;
class ClipwrenCaptureTool;
class PathFolderBookmarks;
class PrivateTemporaryDirectory;
class QSettingsPreferences;
class QtDialogs;
class QtScheduler;
class QtScreens;
class SystemClock;
class SystemProcessEnvironment;
class TesseractTextRecognizer;
class X11AccessibilityTrust;
class X11GlobalHotKeys;
class X11KeyMonitors;
class X11PanelWindowHints;
class ScreenCaptureAccess;
class XdgAutostartLoginItem;

// The real platform facilities of a Linux desktop, one of each, created
// together by the composition root and alive as long as the application.
// In a Wayland session the facilities that X11 cannot give there (capture,
// clipboard, shortcut) come from the session's own backends. Needs a
// QApplication.
class LinuxPlatform {
public:
    // Settles how Qt reads the desktop; call before the application object exists.
    static void prepareQtEnvironment();
    // The session and backends the environment gives; what --help names.
    static QString describeSession(const QProcessEnvironment& environment);

    LinuxPlatform();
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    Platform platform();

    ReopenChannel& reopenChannel();
    // Removes capture files an earlier, crashed run left in the private
    // directory, and the bytes of its recent captures.
    // Only for the running instance: another instance's captures may be in flight.
    void removeLeftoverCaptureFiles();
    // One line for the log: the session and the backends chosen for it.
    QString sessionDescription() const;
    const DesktopSession& session() const { return session_; }

private:
    explicit LinuxPlatform(const SessionChoice& choice);

    DesktopSession session_;
    SessionBackends backends_;
    std::unique_ptr<QSettingsPreferences> preferences_;
    std::unique_ptr<PathFolderBookmarks> folderBookmarks_;
    std::unique_ptr<XdgAutostartLoginItem> loginItems_;
    std::unique_ptr<ClipwrenCaptureTool> captureTool_;
    std::unique_ptr<ScreenCaptureAccess> screenCaptureAccess_;
    std::unique_ptr<X11KeyMonitors> keyMonitors_;
    std::unique_ptr<QtScreens> screens_;
    std::unique_ptr<X11PanelWindowHints> panelWindowHints_;
    std::unique_ptr<SystemProcessEnvironment> environment_;
    std::unique_ptr<PrivateTemporaryDirectory> temporaryDirectory_;
    std::unique_ptr<CacheCaptureBytesStore> captureBytesStore_;
    std::unique_ptr<SystemClock> clock_;
    std::unique_ptr<QtScheduler> scheduler_;
    std::unique_ptr<LocalFileManager> fileManager_;
    std::unique_ptr<QtDialogs> dialogs_;
    std::unique_ptr<FreedesktopWorkspace> workspace_;
    std::unique_ptr<CanberraSystemSounds> systemSounds_;
    std::unique_ptr<X11GlobalHotKeys> globalHotKeys_;
    std::unique_ptr<FreedesktopNotifications> notifications_;
    std::unique_ptr<X11AccessibilityTrust> accessibilityTrust_;
    std::unique_ptr<LocalSocketReopenChannel> reopenChannel_;
    std::unique_ptr<TesseractTextRecognizer> textRecognizer_;
    // The session's own backends, where it has them; each stands in for the
    // X11 facility above it in platform().
    std::unique_ptr<SwayIpc> swayIpc_;
    std::unique_ptr<HyprlandIpc> hyprlandIpc_;
    // What KWin's screenshots fall back to; declared first, so it goes last.
    std::unique_ptr<CaptureTool> portalCaptureTool_;
    std::unique_ptr<CaptureTool> sessionCaptureTool_;
    std::unique_ptr<WlCopyClipboard> wlCopyClipboard_;
    std::unique_ptr<GlobalHotKeys> sessionHotKeys_;
    std::unique_ptr<DesktopKeyBinding> desktopKeyBinding_;
    std::unique_ptr<Screens> sessionScreens_;
    std::unique_ptr<KeyMonitors> sessionKeyMonitors_;
};
