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
    // The action key of the notice's one button.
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
    void keepAction(uint id, const std::function<void()>& action);

    QDBusConnection bus_;
    bool listening_ = false;
    // What runs when the user picks the action of a notice, by its id.
    QHash<uint, std::function<void()>> actions_;
    // Their ids, oldest first.
    std::deque<uint> actionOrder_;
};
