#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <functional>

#include "platform/linux/session/DesktopSession.h"
#include "platform/linux/session/SessionBackends.h"
#include "platform/linux/session/SessionBusServices.h"

// The session Clipwren runs in and the backends it uses there, settled once
// at start: from the environment, then from what answers on the session bus
// where the environment cannot tell enough (KDE, GNOME and other Wayland
// desktops that are not wlroots ones).
struct SessionChoice {
    using Probe = std::function<SessionBusServices()>;

    DesktopSession session;
    SessionBusServices services;
    SessionBackends backends;
    // An override word that was not understood, for the help text.
    QString ignoredOverride;

    // `probe` is asked only when the bus has something to say. An override
    // names the session as it stands; the bus still tells what the desktop's
    // portals can do.
    static SessionChoice make(const QProcessEnvironment& environment,
                              const SessionBackends::ProgramExists& programExists,
                              const Probe& probe);
};
