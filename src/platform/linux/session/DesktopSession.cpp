#include "platform/linux/session/DesktopSession.h"

#include <QStringList>

namespace {

DesktopSession session(DesktopSession::Kind kind, const QString& compositor = QString()) {
    return DesktopSession{kind, compositor};
}

// XDG_CURRENT_DESKTOP is a colon-separated list, most specific first
// ("ubuntu:GNOME", "KDE", "sway").
bool desktopListNames(const QString& list, const QString& name) {
    const QStringList names = list.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& entry : names) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

DesktopSession waylandSession(const QProcessEnvironment& environment) {
    // A compositor's own socket says more than a desktop name another session
    // may have left in the environment.
    if (!environment.value(QStringLiteral("SWAYSOCK")).isEmpty()) {
        return session(DesktopSession::Kind::wlroots, QStringLiteral("sway"));
    }
    if (!environment.value(QStringLiteral("HYPRLAND_INSTANCE_SIGNATURE")).isEmpty()) {
        return session(DesktopSession::Kind::wlroots, QStringLiteral("Hyprland"));
    }
    const QString desktops = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    if (desktopListNames(desktops, QStringLiteral("KDE"))) {
        return session(DesktopSession::Kind::kde, QStringLiteral("KWin"));
    }
    if (desktopListNames(desktops, QStringLiteral("GNOME"))) {
        return session(DesktopSession::Kind::gnome, QStringLiteral("Mutter"));
    }
    for (const char* name : {"sway", "Hyprland", "river", "wayfire", "labwc", "niri"}) {
        if (desktopListNames(desktops, QLatin1String(name))) {
            return session(DesktopSession::Kind::wlroots, QLatin1String(name));
        }
    }
    return session(DesktopSession::Kind::otherWayland);
}

}  // namespace

QString DesktopSession::name() const {
    switch (kind) {
        case Kind::x11:
            return QStringLiteral("x11");
        case Kind::wlroots:
            return QStringLiteral("wayland/%1")
                .arg(compositor.isEmpty() ? QStringLiteral("wlroots") : compositor.toLower());
        case Kind::kde:
            return QStringLiteral("wayland/kde");
        case Kind::gnome:
            return QStringLiteral("wayland/gnome");
        case Kind::otherWayland:
            break;
    }
    return QStringLiteral("wayland");
}

QString DesktopSession::desktopName() const {
    switch (kind) {
        case Kind::x11:
            return QStringLiteral("X11");
        case Kind::wlroots:
            return compositor.isEmpty() ? QStringLiteral("wlroots") : compositor;
        case Kind::kde:
            return QStringLiteral("KDE Plasma");
        case Kind::gnome:
            return QStringLiteral("GNOME");
        case Kind::otherWayland:
            break;
    }
    return QStringLiteral("this Wayland desktop");
}

DesktopSession DesktopSession::detect(const QProcessEnvironment& environment,
                                      QString* ignoredOverride) {
    const QString override = environment.value(QLatin1String(overrideVariable)).trimmed();
    if (!override.isEmpty()) {
        if (const auto chosen = fromOverride(override)) {
            return *chosen;
        }
        if (ignoredOverride != nullptr) {
            *ignoredOverride = override;
        }
    }
    // Qt and every toolkit connect to Wayland through WAYLAND_DISPLAY (the
    // default socket name is only a guess); a session that says it is
    // Wayland but gives no socket is still read as one.
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
                         environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                                 .compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
    return wayland ? waylandSession(environment) : session(Kind::x11);
}

std::optional<DesktopSession> DesktopSession::fromOverride(const QString& word) {
    const QString key = word.trimmed().toLower();
    if (key == QStringLiteral("x11")) {
        return session(Kind::x11);
    }
    if (key == QStringLiteral("wlroots")) {
        return session(Kind::wlroots);
    }
    if (key == QStringLiteral("sway")) {
        return session(Kind::wlroots, QStringLiteral("sway"));
    }
    if (key == QStringLiteral("hyprland")) {
        return session(Kind::wlroots, QStringLiteral("Hyprland"));
    }
    if (key == QStringLiteral("kde")) {
        return session(Kind::kde, QStringLiteral("KWin"));
    }
    if (key == QStringLiteral("gnome")) {
        return session(Kind::gnome, QStringLiteral("Mutter"));
    }
    if (key == QStringLiteral("wayland")) {
        return session(Kind::otherWayland);
    }
    return std::nullopt;
}

QString DesktopSession::overrideWords() {
    return QStringLiteral("x11, wayland, wlroots, sway, hyprland, kde or gnome");
}

DesktopSession DesktopSession::confirmedBy(const SessionBusServices& services) const {
    if (kind != Kind::kde && kind != Kind::gnome && kind != Kind::otherWayland) {
        return *this;
    }
    // Both answering (a nested session) leaves the name given.
    if (services.kwin == services.gnomeShell) {
        return *this;
    }
    return services.kwin ? DesktopSession{Kind::kde, QStringLiteral("KWin")}
                         : DesktopSession{Kind::gnome, QStringLiteral("Mutter")};
}
