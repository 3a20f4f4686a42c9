#pragma once

#include <QtCore/qtestsupport_core.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include "PrivateSessionBus.h"
#include "platform/linux/portal/PortalRequest.h"

// A private session bus where a test plays the desktop portal: one connection
// for the code under test, one that owns the portal's name and answers.
class FakePortalBus {
public:
    FakePortalBus() {
        static int serial = 0;
        ++serial;
        clientName_ = QStringLiteral("portal-client-%1").arg(serial);
        serverName_ = QStringLiteral("portal-server-%1").arg(serial);
    }
    FakePortalBus(const FakePortalBus&) = delete;
    FakePortalBus& operator=(const FakePortalBus&) = delete;
    ~FakePortalBus() {
        QDBusConnection::disconnectFromBus(clientName_);
        QDBusConnection::disconnectFromBus(serverName_);
        bus_.stop();
    }

    // Empty when the bus is up, else why not. The bus can start the services
    // whose .service files are in `serviceFolder`.
    QString start(const QString& serviceFolder = {}) {
        address_ = bus_.start(dir_.path(), serviceFolder);
        if (address_.isEmpty()) {
            return bus_.error();
        }
        QDBusConnection::connectToBus(address_, clientName_);
        QDBusConnection::connectToBus(address_, serverName_);
        if (!client().isConnected() || !server().isConnected()) {
            return QStringLiteral("cannot connect to the private bus");
        }
        return {};
    }

    QDBusConnection client() const { return QDBusConnection(clientName_); }
    QDBusConnection server() const { return QDBusConnection(serverName_); }

    // Puts `portal` (its slots and properties) on the bus as the desktop portal.
    bool serve(QObject* portal) {
        QDBusConnection bus = server();
        return bus.registerObject(PortalRequest::objectPath, portal,
                                  QDBusConnection::ExportAllSlots |
                                      QDBusConnection::ExportAllProperties |
                                      QDBusConnection::ExportAllSignals) &&
               bus.registerService(PortalRequest::service);
    }

    // The portal answers the request at `path`.
    bool respond(const QString& path, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal.setArguments(arguments);
        return server().send(signal);
    }
    bool respond(const QString& path, uint code, const QVariantMap& results = {}) {
        return respond(path, {code, results});
    }

    // A call to the bus and back from the client: what the server sent before
    // has been delivered and handled.
    void roundTrip() const {
        client().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
        QCoreApplication::processEvents();
    }

private:
    QTemporaryDir dir_;
    PrivateSessionBus bus_;
    QString address_;
    QString clientName_;
    QString serverName_;
};
