#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>
#include <memory>

#include "platform/linux/portal/PortalRequest.h"

// What the portal's Request object hears from us.
class RequestOnBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    int closes = 0;

public slots:
    void Close() { ++closes; }
};

// The Screenshot portal, answering nothing by itself: the test answers each
// request at the path it returned.
class ScreenshotPortalOnBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    explicit ScreenshotPortalOnBus(QDBusConnection bus) : bus_(std::move(bus)) {}

    struct Asked {
        QString parentWindow;
        QVariantMap options;
        QString requestPath;
    };
    QList<Asked> asked;
    std::map<QString, std::unique_ptr<RequestOnBus>> requests;
    // The call fails with this D-Bus error when set.
    QString refuseWith;

public slots:
    QDBusObjectPath Screenshot(const QString& parentWindow, const QVariantMap& options) {
        if (!refuseWith.isEmpty()) {
            sendErrorReply(refuseWith, QStringLiteral("No such interface here"));
            return {};
        }
        const QString path = PortalRequest::requestPath(
            message().service(), options.value(QStringLiteral("handle_token")).toString());
        auto request = std::make_unique<RequestOnBus>();
        bus_.registerObject(path, request.get(), QDBusConnection::ExportAllSlots);
        requests[path] = std::move(request);
        asked.append({parentWindow, options, path});
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection bus_;
};
