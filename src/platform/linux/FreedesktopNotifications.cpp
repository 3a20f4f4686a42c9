#include "platform/linux/FreedesktopNotifications.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <QtDebug>
#include <algorithm>

namespace {

const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
// The server's own key for a click on the notice itself.
const QString defaultActionKey = QStringLiteral("default");
// Let the server choose how long the notice stays.
constexpr int serverChosenTimeout = -1;
constexpr uchar normalUrgency = 1;

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void FreedesktopNotifications::notify(const Notice& notice) {
    if (!bus_.isConnected()) {
        return;
    }
    listenToServer();

    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                       QStringLiteral("Notify"));
    QStringList actions;
    Actions runs;
    if (!notice.actionLabel.isEmpty()) {
        // A click on the notice does what its first button does: servers
        // without buttons offer only the click.
        actions = QStringList{defaultActionKey, notice.actionLabel, actionKey, notice.actionLabel};
        if (notice.onAction) {
            runs.insert(actionKey, notice.onAction);
        }
        for (qsizetype i = 0; i < notice.moreActions.size(); ++i) {
            const QString key = QStringLiteral("action-%1").arg(i + 2);
            actions << key << notice.moreActions.at(i).label;
            if (notice.moreActions.at(i).run) {
                runs.insert(key, notice.moreActions.at(i).run);
            }
        }
    }
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral(CLIPWREN_APP_ID)},
        {QStringLiteral("urgency"), QVariant::fromValue(normalUrgency)},
    };
    // The app icon is installed in the hicolor theme under the application id.
    call << QStringLiteral("Clipwren") << 0u << QStringLiteral(CLIPWREN_APP_ID) << notice.summary
         << notice.body << actions << hints << serverChosenTimeout;

    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, runs](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    // No notification server is no fault: the stderr line said it.
                    if (reply.error().type() != QDBusError::ServiceUnknown) {
                        qWarning("Clipwren: the notification server refused a notice: %s",
                                 qPrintable(reply.error().message()));
                    }
                    return;
                }
                if (!runs.isEmpty()) {
                    keepActions(reply.value(), runs);
                }
            });
}

void FreedesktopNotifications::keepActions(uint id, const Actions& actions) {
    if (!actions_.contains(id)) {
        actionOrder_.push_back(id);
    }
    actions_.insert(id, actions);
    // Servers that keep a list of notices may never close them: beyond the
    // limit the oldest notice is closed, so none offers an action nobody keeps.
    while (actionOrder_.size() > maximumKeptActions) {
        const uint oldest = actionOrder_.front();
        actionOrder_.pop_front();
        actions_.remove(oldest);
        bus_.asyncCall(QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                                      QStringLiteral("CloseNotification"))
                       << oldest);
    }
}

void FreedesktopNotifications::listenToServer() {
    if (listening_) {
        return;
    }
    // Signals from whoever owns the name: a server started later is heard too.
    listening_ =
        bus_.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
                     SLOT(actionInvoked(uint, QString))) &&
        bus_.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"),
                     this, SLOT(notificationClosed(uint, uint)));
}

void FreedesktopNotifications::actionInvoked(uint id, const QString& key) {
    const auto found = actions_.constFind(id);
    if (found == actions_.constEnd()) {
        return;  // another program's notice, or one of ours already closed
    }
    // The action may show a modal dialog: run a copy, so that the notice's
    // closing meanwhile cannot pull the function from under it.
    const std::function<void()> action =
        found.value().value(key == defaultActionKey ? actionKey : key);
    if (action) {
        action();
    }
}

void FreedesktopNotifications::notificationClosed(uint id, uint /*reason*/) {
    if (actions_.remove(id)) {
        actionOrder_.erase(std::find(actionOrder_.begin(), actionOrder_.end(), id));
    }
}
