#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <deque>
#include <functional>

#include "platform/Notifications.h"

// Desktop notifications through org.freedesktop.Notifications on the session
// bus. Owns the actions of the newest notices still on screen, until the
// server says they are closed; never waits on the bus, and shows nothing
// without a server.
class FreedesktopNotifications final : public QObject, public Notifications {
    Q_OBJECT

public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
    // The action key of the notice's first button; the others are
    // "action-2", "action-3"...
    static inline const QString actionKey = QStringLiteral("save-as");
    // How many notices keep their action at most.
    static constexpr std::size_t maximumKeptActions = 16;

    // Tests pass a private bus; the program uses the session bus.
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                      QObject* parent = nullptr);

    void notify(const Notice& notice) override;

private slots:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

private:
    void listenToServer();
    using Actions = QHash<QString, std::function<void()>>;
    void keepActions(uint id, const Actions& actions);

    QDBusConnection bus_;
    bool listening_ = false;
    // What runs when the user picks an action of a notice, by the notice's id
    // and the action's key.
    QHash<uint, Actions> actions_;
    // Their ids, oldest first.
    std::deque<uint> actionOrder_;
};
