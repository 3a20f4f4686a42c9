#pragma once

#include <QString>
#include <chrono>

class QDBusConnection;

// What answers on the session bus that tells which desktop runs and what its
// portals can do: the compositors' own services and the interface versions of
// the desktop portal. Read once at start in a Wayland session that is not a
// wlroots one (those are known by their sockets).
struct SessionBusServices {
    // org.kde.KWin has an owner.
    bool kwin = false;
    // org.gnome.Shell has an owner, and its version ("43.9") when it says.
    bool gnomeShell = false;
    QString gnomeShellVersion;
    // The desktop portal's interface versions, read when it runs; 0 when it
    // lacks the interface.
    uint screenshotPortal = 0;
    uint globalShortcutsPortal = 0;
    // The portal does not run yet but the bus can start it (it is then asked
    // to, without waiting: a portal's first answer can take seconds). What it
    // offers is learnt when it is first used.
    bool portalStartable = false;

    // Asks the bus; each question waits at most `timeout` (a portal may be
    // started on demand for it). Nothing answers on a bus that is not there.
    static SessionBusServices probe(const QDBusConnection& bus,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(3));

    // The major number of GNOME Shell's version, 0 when unknown.
    int gnomeShellMajor() const;
    // Whether the portal offers the interface, or may once started.
    bool mayHaveScreenshotPortal() const { return screenshotPortal > 0 || portalStartable; }
    bool mayHaveGlobalShortcutsPortal() const {
        return globalShortcutsPortal > 0 || portalStartable;
    }

    friend bool operator==(const SessionBusServices&, const SessionBusServices&) = default;
};
