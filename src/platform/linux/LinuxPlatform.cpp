/*
 * Builds one object per platform facility and hands them out as a bundle. The constructor first
 * makes a base set whatever the session is, mostly X11 and plain desktop classes, then adds
 * session-specific objects beside it as the chosen backends ask. platform() takes the session's
 * object where one was made and the base one otherwise, so an empty session member simply means
 * the base facility serves. Session objects are built on base objects and compositor connections,
 * so the order of the members in the class matters both for construction and for destruction.
 */
#include "platform/linux/LinuxPlatform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtDebug>

#include "platform/CaptureTool.h"
#include "platform/GlobalHotKeys.h"
#include "platform/KeyMonitors.h"
#include "platform/Screens.h"
#include "platform/linux/CacheCaptureBytesStore.h"
#include "platform/linux/CanberraSystemSounds.h"
#include "platform/linux/ClipwrenCaptureTool.h"
#include "platform/linux/FreedesktopNotifications.h"
#include "platform/linux/FreedesktopWorkspace.h"
#include "platform/linux/LocalFileManager.h"
#include "platform/linux/LocalSocketReopenChannel.h"
#include "platform/linux/PathFolderBookmarks.h"
#include "platform/linux/PrivateTemporaryDirectory.h"
#include "platform/linux/QSettingsPreferences.h"
#include "platform/linux/QtDialogs.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/SystemClock.h"
#include "platform/linux/SystemProcessEnvironment.h"
#include "platform/linux/X11AccessibilityTrust.h"
#include "platform/linux/X11GlobalHotKeys.h"
#include "platform/linux/X11KeyMonitors.h"
#include "platform/linux/X11PanelWindowHints.h"
#include "platform/linux/X11ScreenCaptureAccess.h"
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/linux/gnome/GnomeCustomKeyBinding.h"
#include "platform/linux/hyprland/HyprlandClients.h"
#include "platform/linux/hyprland/HyprlandGlobalHotKeys.h"
#include "platform/linux/hyprland/HyprlandIpc.h"
#include "platform/linux/hyprland/HyprlandKeyMonitors.h"
#include "platform/linux/kwin/KWinScreenshotTool.h"
#include "platform/linux/ocr/TesseractTextRecognizer.h"
#include "platform/linux/portal/FrozenAreaCaptures.h"
#include "platform/linux/portal/PortalGlobalHotKeys.h"
#include "platform/linux/portal/PortalScreenCaptureAccess.h"
#include "platform/linux/portal/PortalScreenshotTool.h"
#include "platform/linux/session/SessionChoice.h"
#include "platform/linux/session/SwayKeyMonitors.h"
#include "platform/linux/session/SwayScreens.h"
#include "platform/linux/session/UnavailableCaptureTool.h"
#include "platform/linux/session/WlCopyClipboard.h"
#include "platform/linux/session/WlrootsCaptureTool.h"
#include "platform/linux/sway/SwayGlobalHotKeys.h"
#include "platform/linux/sway/SwayIpc.h"
#include "platform/linux/sway/SwayTree.h"

namespace {

// Given a bare name, findExecutable searches the directories in PATH.
bool programExists(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The two probes are passed as callbacks, not as results, so the session bus is queried only if
// SessionChoice::make calls the second one.
SessionChoice chooseSession(const QProcessEnvironment& environment) {
    return SessionChoice::make(environment, programExists, [] {
        return SessionBusServices::probe(QDBusConnection::sessionBus());
    });
}

// toolbarTakesFocus counts only on XWayland: with any other windows backend the mode is x11,
// whatever the flag says.
X11PanelWindowHints::Mode panelMode(const SessionBackends& backends) {
    if (backends.windows != SessionBackends::Windows::xwayland) {
        return X11PanelWindowHints::Mode::x11;
    }
    return backends.toolbarTakesFocus ? X11PanelWindowHints::Mode::xwaylandFocusForKeys
                                      : X11PanelWindowHints::Mode::xwayland;
}

}  // namespace

LinuxPlatform::LinuxPlatform()
    : LinuxPlatform(chooseSession(QProcessEnvironment::systemEnvironment())) {}

// Members are initialised in the order the class declares them, not the order of this list.
// backends_ must come before panelWindowHints_, and temporaryDirectory_ and scheduler_ before
// reopenChannel_, because the later initialisers use the earlier members.
LinuxPlatform::LinuxPlatform(const SessionChoice& choice)
    : session_(choice.session),
      backends_(choice.backends),
      preferences_(std::make_unique<QSettingsPreferences>()),
      folderBookmarks_(std::make_unique<PathFolderBookmarks>()),
      loginItems_(std::make_unique<XdgAutostartLoginItem>()),
      captureTool_(std::make_unique<ClipwrenCaptureTool>()),
      screenCaptureAccess_(std::make_unique<X11ScreenCaptureAccess>()),
      keyMonitors_(std::make_unique<X11KeyMonitors>()),
      screens_(std::make_unique<QtScreens>()),
      panelWindowHints_(std::make_unique<X11PanelWindowHints>(panelMode(backends_))),
      environment_(std::make_unique<SystemProcessEnvironment>()),
      temporaryDirectory_(std::make_unique<PrivateTemporaryDirectory>()),
      captureBytesStore_(std::make_unique<CacheCaptureBytesStore>()),
      clock_(std::make_unique<SystemClock>()),
      scheduler_(std::make_unique<QtScheduler>()),
      fileManager_(std::make_unique<LocalFileManager>()),
      dialogs_(std::make_unique<QtDialogs>()),
      workspace_(std::make_unique<FreedesktopWorkspace>()),
      systemSounds_(std::make_unique<CanberraSystemSounds>()),
      globalHotKeys_(std::make_unique<X11GlobalHotKeys>()),
      notifications_(std::make_unique<FreedesktopNotifications>()),
      accessibilityTrust_(std::make_unique<X11AccessibilityTrust>()),
      reopenChannel_(std::make_unique<LocalSocketReopenChannel>(*temporaryDirectory_, *scheduler_)),
      textRecognizer_(std::make_unique<TesseractTextRecognizer>()) {
    // The wlroots kind covers several compositors, so a second sign tells them apart: a Sway
    // socket path, or else Hyprland's instance signature. Sway is tested first and wins if both
    // are present. With neither, both connections stay null and the base screens and key monitors
    // remain in use.
    const bool sway = session_.kind == DesktopSession::Kind::wlroots &&
                      !SwayIpc::socketPathFromEnvironment().isEmpty();
    if (sway) {
        swayIpc_ = std::make_unique<SwayIpc>();
        SwayIpc* ipc = swayIpc_.get();
        // Asks Sway on every call instead of keeping an answer, since the focused output changes.
        // No reply, or no focused output, gives nullopt. The raw pointer stays valid because
        // sessionScreens_ is declared after swayIpc_ and is therefore destroyed before it.
        sessionScreens_ = std::make_unique<SwayScreens>(*screens_, [ipc]() -> std::optional<QRect> {
            const auto outputs = ipc->request(SwayIpc::MessageType::getOutputs);
            const auto focused = outputs ? SwayTree::focusedOutput(*outputs) : std::nullopt;
            return focused ? std::optional<QRect>(focused->rect) : std::nullopt;
        });
        // Its own connection: binding events are read on it.
        sessionKeyMonitors_ =
            std::make_unique<SwayKeyMonitors>(*keyMonitors_, std::make_unique<SwayIpc>());
    } else if (session_.kind == DesktopSession::Kind::wlroots &&
               !qEnvironmentVariableIsEmpty("HYPRLAND_INSTANCE_SIGNATURE")) {
        // Kept for the window queries of the capture tool below; the key monitors do not share it.
        hyprlandIpc_ = std::make_unique<HyprlandIpc>();
        // Its own connection: events are read on it.
        sessionKeyMonitors_ =
            std::make_unique<HyprlandKeyMonitors>(*keyMonitors_, std::make_unique<HyprlandIpc>());
    }
    // KWin gives no keyboard to a window past it, as the Area overlay is
    // elsewhere: there the overlay is managed and takes the keyboard.
    const auto areaSelection = [this] {
        // Both conditions are needed; in every other case the overlay selection gets a null
        // pointer. The lambda runs while this constructor does, when panelWindowHints_ already
        // exists, and each capture tool that takes a selection gets its own from a separate call.
        const bool managed =
            session_.kind == DesktopSession::Kind::kde && backends_.toolbarTakesFocus;
        return FrozenAreaCaptures::overlaySelection(managed ? panelWindowHints_.get() : nullptr);
    };
    // The x11 case leaves sessionCaptureTool_ empty, which makes platform() hand out captureTool_.
    // Each other case must fill it, or captures would silently go through the base tool.
    switch (backends_.capture) {
        case SessionBackends::Capture::x11:
            break;
        case SessionBackends::Capture::wlroots: {
            // Stays an empty std::function on a wlroots compositor that is neither Sway nor
            // Hyprland, so the capture tool then receives no way to list windows.
            WlrootsCaptureTool::WindowBoxes windowBoxes;
            if (swayIpc_) {
                SwayIpc* ipc = swayIpc_.get();
                windowBoxes = [ipc] {
                    // The tree is fetched anew on each call, so the boxes match the windows of
                    // that moment. A failed request gives an empty list.
                    const auto tree = ipc->request(SwayIpc::MessageType::getTree);
                    return tree ? SwayTree::visibleWindows(*tree) : QList<QRect>();
                };
            } else if (hyprlandIpc_) {
                HyprlandIpc* ipc = hyprlandIpc_.get();
                windowBoxes = [ipc] {
                    const auto clients = ipc->requestJson(QStringLiteral("clients"));
                    // Monitors are requested only after the clients have arrived, and both replies
                    // are needed: if either is missing, the result is an empty list.
                    const auto monitors =
                        clients ? ipc->requestJson(QStringLiteral("monitors")) : std::nullopt;
                    return clients && monitors
                               ? HyprlandClients::visibleWindows(*clients, *monitors)
                               : QList<QRect>();
                };
            }
            sessionCaptureTool_ =
                std::make_unique<WlrootsCaptureTool>(*captureTool_, std::move(windowBoxes));
            break;
        }
        case SessionBackends::Capture::portal:
            sessionCaptureTool_ = std::make_unique<PortalScreenshotTool>(
                QDBusConnection::sessionBus(), session_.desktopName(), backends_.portalPackage,
                PortalScreenshotTool::defaultTimeouts(), areaSelection());
            // GNOME keeps the user's answer to its screenshot question.
            if (session_.kind == DesktopSession::Kind::gnome) {
                // Replaces the X11 object made in the initialiser list. This facility has no
                // separate session member, so platform() hands out whatever is here.
                screenCaptureAccess_ =
                    std::make_unique<PortalScreenCaptureAccess>(QDBusConnection::sessionBus());
            }
            break;
        case SessionBackends::Capture::kwin:
            // Made first because the KWin tool takes a reference to it. It has its own member
            // since platform() must hand out the KWin tool, not this one.
            portalCaptureTool_ = std::make_unique<PortalScreenshotTool>(
                QDBusConnection::sessionBus(), session_.desktopName(), backends_.portalPackage,
                PortalScreenshotTool::defaultTimeouts(), areaSelection());
            sessionCaptureTool_ = std::make_unique<KWinScreenshotTool>(
                QDBusConnection::sessionBus(), *portalCaptureTool_,
                KWinScreenshotTool::defaultTimeouts(), areaSelection());
            break;
        case SessionBackends::Capture::unavailable:
            // Stands in so that platform() does not fall back to the base tool; it is given the
            // reason the backends recorded.
            sessionCaptureTool_ =
                std::make_unique<UnavailableCaptureTool>(backends_.unavailableReason);
            break;
    }
    // The X11 hot keys exist in every session and are handed out whenever no session object is
    // made below, so they are told about XWayland in any case.
    globalHotKeys_->setOnXWayland(backends_.windows == SessionBackends::Windows::xwayland);
    // At most one branch runs. Where none sets sessionHotKeys_, as in the GNOME branch, platform()
    // gives the X11 hot keys; GNOME gets the key binding in addition to them.
    if (backends_.shortcut == SessionBackends::Shortcut::swayBinding) {
        sessionHotKeys_ = std::make_unique<SwayGlobalHotKeys>();
    } else if (backends_.shortcut == SessionBackends::Shortcut::hyprlandBinding) {
        sessionHotKeys_ = std::make_unique<HyprlandGlobalHotKeys>();
    } else if (backends_.shortcut == SessionBackends::Shortcut::portal) {
        sessionHotKeys_ = std::make_unique<PortalGlobalHotKeys>();
    } else if (backends_.shortcut == SessionBackends::Shortcut::none &&
               session_.kind == DesktopSession::Kind::gnome) {
        // GNOME runs a shortcut of its keyboard settings as a second launch of ours.
        desktopKeyBinding_ = GnomeCustomKeyBinding::create(QCoreApplication::applicationFilePath());
    }
    // Otherwise the pointer stays null, and platform() passes that null on.
    if (backends_.clipboard == SessionBackends::Clipboard::wlCopy) {
        wlCopyClipboard_ = std::make_unique<WlCopyClipboard>();
    }
}

// Members go in reverse order: the reopen channel before the directory it lives in.
LinuxPlatform::~LinuxPlatform() {
    // Work in the background may still use a facility (a recent capture's
    // bytes on their way to disk): it ends first.
    QThreadPool::globalInstance()->waitForDone();
}

// Ownership stays here, so the bundle may be used only while this object lives. Where a session
// member is set it wins over its base counterpart. The last four entries are pointers, and the
// clipboard and the key binding are null in sessions that have none, so users of the bundle must
// check them.
Platform LinuxPlatform::platform() {
    return Platform{*preferences_,
                    *folderBookmarks_,
                    *loginItems_,
                    sessionCaptureTool_ ? *sessionCaptureTool_ : *captureTool_,
                    *screenCaptureAccess_,
                    sessionKeyMonitors_ ? *sessionKeyMonitors_ : *keyMonitors_,
                    sessionScreens_ ? *sessionScreens_ : *screens_,
                    *panelWindowHints_,
                    *environment_,
                    *temporaryDirectory_,
                    *clock_,
                    *scheduler_,
                    *fileManager_,
                    *dialogs_,
                    *workspace_,
                    *systemSounds_,
                    sessionHotKeys_ ? *sessionHotKeys_ : *globalHotKeys_,
                    *notifications_,
                    *accessibilityTrust_,
                    wlCopyClipboard_.get(),
                    desktopKeyBinding_.get(),
                    captureBytesStore_.get(),
                    textRecognizer_.get()};
}

ReopenChannel& LinuxPlatform::reopenChannel() {
    return *reopenChannel_;
}

// Makes a fresh choice from the environment given and needs no LinuxPlatform, but the bus probe
// still goes to this process's session bus.
QString LinuxPlatform::describeSession(const QProcessEnvironment& environment) {
    const SessionChoice choice = chooseSession(environment);
    QString line = choice.backends.describe(choice.session);
    if (!choice.ignoredOverride.isEmpty()) {
        // All three values go into one arg call, so a "%3" inside the user's override is printed
        // as it is. Chained calls would take it for a placeholder.
        line += QStringLiteral(" (%1=%2 is not a session Clipwren knows; use %3)")
                    .arg(QLatin1String(DesktopSession::overrideVariable), choice.ignoredOverride,
                         DesktopSession::overrideWords());
    }
    return line;
}

// Reports the choice stored at construction. An ignored override is not stored, so unlike
// describeSession this line does not mention it.
QString LinuxPlatform::sessionDescription() const {
    return backends_.describe(session_);
}

// Each variable is written only when unset, and an empty value counts as set, so a user can keep
// either one from being changed. In a Wayland session with DISPLAY=:0 and no QT_QPA_PLATFORM the
// result is xcb; with DISPLAY empty or missing, Qt makes its own choice.
void LinuxPlatform::prepareQtEnvironment() {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const DesktopSession session = DesktopSession::detect(environment);
    // In a Wayland session our windows live on XWayland when it runs: there a
    // panel is put where it belongs and leaves the focus alone, which a
    // native Wayland window cannot ask of the compositor. A platform the user
    // chose is kept.
    if (session.isWayland() && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        !environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    // With more than one monitor Qt reports each monitor whole, panels and
    // docks included, because the window manager's work area spans them all.
    // Cut each monitor by that work area instead: a panel that reserves space
    // on one monitor may cost the others a strip, but nothing of ours ever
    // opens on top of a panel.
    if (!qEnvironmentVariableIsSet("QT_RELY_ON_NET_WORKAREA_ATOM")) {
        // This changes the process's own environment, so programs started later inherit it unless
        // they are given another.
        qputenv("QT_RELY_ON_NET_WORKAREA_ATOM", "1");
    }
}

// The constructor does not call this: the caller must, once it knows that it is the running
// instance.
void LinuxPlatform::removeLeftoverCaptureFiles() {
    temporaryDirectory_->removeLeftoverCaptures();
    captureBytesStore_->removeLeftovers();
}
