/*
 * Turns a session, its environment and the bus answers into one backend per facility, and words
 * the result for the log. choose() starts from the struct's defaults, which are already the
 * complete X11 answer, and for Wayland settles windows, capture, clipboard and shortcut one after
 * the other. Each is decided on its own, so a desktop can capture through the portal and still
 * have no shortcut. The helpers before it supply only texts: two end up in the result as package
 * and reason, three serve describe().
 */
#include "platform/linux/session/SessionBackends.h"

namespace {

// choose() asks for this only with the KWin and portal captures, so the last text is for Wayland
// desktops other than KDE and GNOME. That one is a phrase to put into a message, not a package
// name to install.
QString portalPackageOf(const DesktopSession& session) {
    switch (session.kind) {
        case DesktopSession::Kind::kde:
            return QStringLiteral("xdg-desktop-portal-kde");
        case DesktopSession::Kind::gnome:
            return QStringLiteral("xdg-desktop-portal-gnome");
        default:
            break;
    }
    return QStringLiteral("xdg-desktop-portal and the portal backend of this desktop");
}

// Reached when no earlier capture choice fitted; wlroots sessions never get here, so the last text
// can rule them out as the reason.
QString unavailableCapture(const DesktopSession& session) {
    switch (session.kind) {
        case DesktopSession::Kind::kde:
            return QStringLiteral(
                "Clipwren cannot read the screen in this KDE Plasma Wayland session: no "
                "screenshot portal answers; install xdg-desktop-portal-kde, or choose "
                "\"Plasma (X11)\" at login");
        case DesktopSession::Kind::gnome:
            return QStringLiteral(
                "Clipwren cannot read the screen in this GNOME Wayland session: no "
                "screenshot portal answers; install xdg-desktop-portal-gnome, or choose "
                "\"GNOME on Xorg\" at login");
        default:
            break;
    }
    return QStringLiteral(
        "Clipwren cannot read the screen on this Wayland desktop: it has no screenshot "
        "portal and is not a wlroots compositor such as sway; choose an X11 session at "
        "login to take screenshots");
}

QString captureName(const SessionBackends& backends) {
    switch (backends.capture) {
        case SessionBackends::Capture::x11:
            return QStringLiteral("X11");
        case SessionBackends::Capture::wlroots:
            return QStringLiteral("grim and slurp");
        case SessionBackends::Capture::portal:
            return QStringLiteral("screenshot portal");
        case SessionBackends::Capture::kwin:
            return QStringLiteral("KWin (the screenshot portal when KWin refuses)");
        case SessionBackends::Capture::unavailable:
            break;
    }
    return QStringLiteral("unavailable");
}

// The session matters only for Shortcut::none, where the advice differs: on GNOME our own settings
// can add the key, elsewhere the user binds it by hand.
QString shortcutName(const SessionBackends& backends, const DesktopSession& session) {
    switch (backends.shortcut) {
        case SessionBackends::Shortcut::x11:
            return QStringLiteral("X11 key grab");
        case SessionBackends::Shortcut::swayBinding:
            return QStringLiteral("sway binding");
        case SessionBackends::Shortcut::hyprlandBinding:
            return QStringLiteral("Hyprland binding");
        case SessionBackends::Shortcut::portal:
            return QStringLiteral("global shortcuts portal");
        case SessionBackends::Shortcut::none:
            break;
    }
    if (session.kind == DesktopSession::Kind::gnome) {
        return QStringLiteral("GNOME's keyboard settings (Clipwren's settings add it there)");
    }
    return QStringLiteral("none (bind `clipwren` in the desktop's keyboard settings)");
}

QString windowsName(const SessionBackends& backends) {
    switch (backends.windows) {
        case SessionBackends::Windows::x11:
            return QStringLiteral("X11");
        case SessionBackends::Windows::xwayland:
            return QStringLiteral("XWayland");
        case SessionBackends::Windows::wayland:
            break;
    }
    return QStringLiteral("Wayland");
}

}  // namespace

SessionBackends SessionBackends::choose(const DesktopSession& session,
                                        const QProcessEnvironment& environment,
                                        const ProgramExists& programExists,
                                        const SessionBusServices& services) {
    SessionBackends backends;
    // On X11 neither the environment, the installed programs nor the bus is consulted; changing a
    // default in the struct changes this answer.
    if (!session.isWayland()) {
        return backends;
    }
    // Qt's own choice of platform is respected; otherwise our windows go to
    // XWayland, where a panel can sit where it should without taking the focus.
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // With QT_QPA_PLATFORM unset and DISPLAY ":0" this is true. "xcb" makes it true without a look
    // at DISPLAY, while "wayland;xcb" makes it false even when DISPLAY is set, as only the start
    // of the list counts.
    const bool xwayland = platform.isEmpty()
                              ? !environment.value(QStringLiteral("DISPLAY")).isEmpty()
                              : platform.startsWith(QStringLiteral("xcb"));
    backends.windows = xwayland ? Windows::xwayland : Windows::wayland;
    backends.toolbarTakesFocus = xwayland && session.kind != DesktopSession::Kind::wlroots;

    // Tested before the bus answers, because SessionChoice does not probe in a wlroots session and
    // `services` then holds only its defaults.
    if (session.kind == DesktopSession::Kind::wlroots) {
        backends.capture = Capture::wlroots;
    } else if (session.kind == DesktopSession::Kind::kde && services.kwin) {
        // KWin hands the pixels over without a dialog to an installed
        // Clipwren; the portal stays the way when it does not.
        backends.capture = Capture::kwin;
        backends.portalPackage = portalPackageOf(session);
    } else if (services.mayHaveScreenshotPortal()) {
        // A portal that can merely be started counts too, so this may be chosen before its
        // Screenshot version is known. KDE lands here when KWin does not own its bus name.
        backends.capture = Capture::portal;
        backends.portalPackage = portalPackageOf(session);
    } else {
        backends.capture = Capture::unavailable;
        backends.unavailableReason = unavailableCapture(session);
    }
    // Mutter has no data-control protocol (wl-copy would flash a window to get
    // the focus), but passes on what an XWayland client holds.
    const bool dataControl = session.kind != DesktopSession::Kind::gnome;
    // The program is looked for only where data control is available; on GNOME the lookup is
    // skipped and Qt's clipboard used even with wl-copy installed.
    backends.clipboard =
        dataControl && programExists(QStringLiteral("wl-copy")) ? Clipboard::wlCopy : Clipboard::qt;
    // The name alone is not enough: without the socket variable there is no IPC to bind through,
    // and the shortcut becomes none.
    const bool sway = session.kind == DesktopSession::Kind::wlroots &&
                      session.compositor == QStringLiteral("sway") &&
                      !environment.value(QStringLiteral("SWAYSOCK")).isEmpty();
    // The portal falls back to another desktop's backend when its own has
    // none (KDE's on a GNOME before 48, which would bind nothing there): it
    // is used only where the desktop itself serves it.
    const bool shortcutsPortal =
        services.mayHaveGlobalShortcutsPortal() &&
        (session.kind == DesktopSession::Kind::kde ||
         (session.kind == DesktopSession::Kind::gnome && services.gnomeShellMajor() >= 48));
    const bool hyprland =
        session.kind == DesktopSession::Kind::wlroots &&
        session.compositor == QStringLiteral("Hyprland") &&
        !environment.value(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE")).isEmpty();
    // At most one of the three holds, since sway and Hyprland differ in compositor name and the
    // portal needs KDE or GNOME. For example, GNOME Shell "47.2" with a shortcuts portal gives 47,
    // below 48, so the result is none and describe() points to GNOME's keyboard settings.
    backends.shortcut = sway              ? Shortcut::swayBinding
                        : hyprland        ? Shortcut::hyprlandBinding
                        : shortcutsPortal ? Shortcut::portal
                                          : Shortcut::none;
    return backends;
}

// The texts go to arg() in one call, which replaces all markers in a single pass; chained calls
// would also replace a "%2" that came in with the session's name.
QString SessionBackends::describe(const DesktopSession& session) const {
    return QStringLiteral("session %1: capture %2, clipboard %3, shortcut %4, windows %5")
        .arg(session.name(), captureName(*this),
             clipboard == Clipboard::wlCopy ? QStringLiteral("wl-copy") : QStringLiteral("Qt"),
             shortcutName(*this, session), windowsName(*this));
}
