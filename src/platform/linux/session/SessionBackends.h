#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <functional>

#include "platform/linux/session/DesktopSession.h"

// Which backend serves each facility in a session: how screenshots are taken,
// who owns the clipboard, how Super+Shift+S reaches us, and on which display
// our windows live. Chosen once at start from the session and the programs
// installed, and named in one line in the log and in --help.
struct SessionBackends {
    enum class Capture {
        // clipwren-capture on the X server.
        x11,
        // clipwren-capture through slurp and grim.
        wlroots,
        // The desktop's Screenshot portal (GNOME, KDE Plasma).
        portal,
        // KWin's own screenshot interface, the portal once KWin refuses it.
        kwin,
        // No way to read the screen here: every capture fails and says why.
        unavailable,
    };
    enum class Clipboard {
        // Qt's clipboard, held by this process.
        qt,
        // A wl-copy child owns it.
        wlCopy,
    };
    enum class Shortcut {
        // A passive key grab on the X server.
        x11,
        // A binding made through sway's IPC while we run.
        swayBinding,
        // A binding made through Hyprland's IPC while we run.
        hyprlandBinding,
        // The desktop's GlobalShortcuts portal (KDE Plasma, GNOME 48 and later).
        portal,
        // None of ours: the user binds `clipwren` in the desktop's settings.
        none,
    };
    enum class Windows {
        x11,
        // On the compositor's X server, where panels may place themselves.
        xwayland,
        // Native Wayland windows.
        wayland,
    };

    using ProgramExists = std::function<bool(const QString& program)>;

    Capture capture = Capture::x11;
    Clipboard clipboard = Clipboard::qt;
    Shortcut shortcut = Shortcut::x11;
    Windows windows = Windows::x11;
    // Whether the capture toolbar takes the keyboard focus while it is up, so
    // that Escape reaches it: on XWayland, where keys reach an X11 window
    // only through the focus. Not on wlroots desktops: sway has Escape bound
    // for us while the toolbar is up, and Hyprland ignores activation
    // requests unless told otherwise.
    bool toolbarTakesFocus = false;
    // Why captures cannot be taken, for Capture::unavailable: names the
    // desktop and what the user can do.
    QString unavailableReason;
    // The package with this desktop's portal backend, for messages.
    QString portalPackage;

    static SessionBackends choose(const DesktopSession& session,
                                  const QProcessEnvironment& environment,
                                  const ProgramExists& programExists,
                                  const SessionBusServices& services = {});
    // One line: "session wayland/sway: capture grim and slurp, clipboard
    // wl-copy, shortcut sway binding, windows XWayland".
    QString describe(const DesktopSession& session) const;

    friend bool operator==(const SessionBackends&, const SessionBackends&) = default;
};
