#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <optional>

#include "platform/linux/session/SessionBusServices.h"

// Which kind of desktop session Clipwren runs in, and so which of its
// backends it uses for capturing, the clipboard and the global shortcut.
// Read from the environment the session gives its programs; an override
// (the --session option or CLIPWREN_SESSION) wins over what is found.
struct DesktopSession {
    enum class Kind {
        // An X11 session (or no session at all): everything through the X server.
        x11,
        // A Wayland compositor built on wlroots (sway, Hyprland, ...).
        wlroots,
        // KDE Plasma on Wayland (KWin).
        kde,
        // GNOME on Wayland (Mutter).
        gnome,
        // Another Wayland compositor.
        otherWayland,
    };

    // The variable that overrides detection, with the same words as --session.
    static constexpr char overrideVariable[] = "CLIPWREN_SESSION";

    Kind kind = Kind::x11;
    // The compositor's own name where known ("sway", "Hyprland"), for messages.
    QString compositor;

    bool isWayland() const { return kind != Kind::x11; }
    // "x11", "wayland/sway", "wayland/kde", ... for the log.
    QString name() const;
    // A desktop's name for the user, e.g. "sway", "KDE Plasma", "GNOME".
    QString desktopName() const;

    // The session the environment describes, the override included. When the
    // override holds an unknown word it is ignored and `ignoredOverride`
    // (when given) receives it.
    static DesktopSession detect(const QProcessEnvironment& environment,
                                 QString* ignoredOverride = nullptr);
    // This session as the services on the session bus confirm it: a desktop
    // whose compositor answers wins over the name the environment gave (a
    // stale XDG_CURRENT_DESKTOP); with no answer the name stands. Only
    // KDE, GNOME and unknown Wayland desktops are looked at.
    DesktopSession confirmedBy(const SessionBusServices& services) const;

    // The session named by an override word: x11, wlroots, sway, hyprland,
    // kde, gnome or wayland (any case); nothing for any other word.
    static std::optional<DesktopSession> fromOverride(const QString& word);
    // The words fromOverride() knows, for help and error texts.
    static QString overrideWords();

    friend bool operator==(const DesktopSession&, const DesktopSession&) = default;
};
