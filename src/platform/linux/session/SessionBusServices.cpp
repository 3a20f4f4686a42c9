/*
 * Asks the session bus which compositors own their names and what the desktop portal offers. The
 * questions block one after another, so their timeouts can add up. They all go through call(),
 * which turns an error, a timeout or an empty reply into an invalid QVariant; that converts to
 * false, 0 or an empty string, so no answer reads like a no.
 */
#include "platform/linux/session/SessionBusServices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QStringList>
#include <QVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

QVariant call(QDBusConnection& bus, const QDBusMessage& message, int timeoutMs) {
    const QDBusMessage reply = bus.call(message, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().first();
}

QVariant busQuestion(QDBusConnection& bus, const QString& method, const QString& name,
                     int timeoutMs) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    // ListActivatableNames takes no argument, so an empty name must leave the message without one.
    if (!name.isEmpty()) {
        message.setArguments({name});
    }
    return call(bus, message, timeoutMs);
}

QVariant property(QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& name, int timeoutMs) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({interface, name});
    // Properties.Get wraps its value in a D-Bus variant, which has to be unwrapped before toUInt()
    // or toString() can work. After a failed call the wrapper is empty and so is the result.
    return call(bus, message, timeoutMs).value<QDBusVariant>().variant();
}

}  // namespace

SessionBusServices SessionBusServices::probe(const QDBusConnection& connection,
                                             std::chrono::milliseconds timeout) {
    QDBusConnection bus = connection;
    SessionBusServices services;
    if (!bus.isConnected()) {
        return services;
    }
    const int timeoutMs = int(timeout.count());
    const auto owned = [&](const QString& name) {
        return busQuestion(bus, QStringLiteral("NameHasOwner"), name, timeoutMs).toBool();
    };
    services.kwin = owned(QStringLiteral("org.kde.KWin"));
    services.gnomeShell = owned(QStringLiteral("org.gnome.Shell"));
    if (services.gnomeShell) {
        services.gnomeShellVersion =
            property(bus, QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                     QStringLiteral("org.gnome.Shell"), QStringLiteral("ShellVersion"), timeoutMs)
                .toString();
    }
    // Ownership is checked first because reading a property from an unowned but activatable name
    // would start the portal and wait for it.
    if (owned(portalService)) {
        const auto version = [&](const QString& interface) {
            return property(bus, portalService, portalPath, interface, QStringLiteral("version"),
                            timeoutMs)
                .toUInt();
        };
        services.screenshotPortal = version(QStringLiteral("org.freedesktop.portal.Screenshot"));
        services.globalShortcutsPortal =
            version(QStringLiteral("org.freedesktop.portal.GlobalShortcuts"));
    } else if (busQuestion(bus, QStringLiteral("ListActivatableNames"), {}, timeoutMs)
                   .toStringList()
                   .contains(portalService)) {
        services.portalStartable = true;
        // Started now, it is ready by the first capture.
        QDBusMessage start = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("StartServiceByName"));
        // The bus expects a string and an unsigned flags value; a plain 0 would be sent as a
        // signed int and not match.
        start.setArguments({portalService, 0u});
        bus.asyncCall(start);
    }
    return services;
}

// "43.9" gives 43; an empty or non-numeric version gives 0, which fails any minimum version check.
int SessionBusServices::gnomeShellMajor() const {
    return gnomeShellVersion.section(QLatin1Char('.'), 0, 0).toInt();
}
