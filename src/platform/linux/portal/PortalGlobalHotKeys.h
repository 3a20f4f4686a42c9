#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/GlobalHotKeys.h"
#include "platform/linux/HotKeyHandlers.h"

class PortalRequest;

// Hot keys as the desktop's own global shortcuts, through the GlobalShortcuts
// desktop portal (KDE Plasma 5.27 and later, GNOME 48 and later). Each
// registration becomes a shortcut of one portal session: its id is made from
// the registration's identity, so it is the same from one run to the next
// and the desktop keeps whatever key the user gave it in its settings; the
// combination we register is only the key we would like it to have.
//
// The portal answers later, so a combination it can express is registered at
// once and the session follows: the registrations made in one turn of the
// event loop go into one CreateSession, their shortcuts in its options (the
// portal's BindShortcuts is not used: on Plasma 5.27 it only opens System
// Settings). A session is not changed once made: when the registrations
// change, it is closed and made again with all of them, and the last
// unregistration, or our end, only closes it. When the portal fails (an
// error, a refusal, no answer in time) one "Clipwren:" line on stderr says
// why, and the hot keys stay silent; the same shortcuts are not asked for
// again, a later change of the registrations tries once more.
class PortalGlobalHotKeys final : public QObject, public GlobalHotKeys {
    Q_OBJECT

public:
    static inline const QString interface =
        QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
    // The last element of our session's handle. Plasma keeps a session's
    // shortcuts by it: a fixed one finds the keys the user gave them in an
    // earlier run.
    static inline const QString sessionToken = QStringLiteral("clipwren");

    // Talks to the portal on `bus`; a portal that has not answered within
    // `answerLimit` is taken as failed.
    explicit PortalGlobalHotKeys(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 std::chrono::milliseconds answerLimit = std::chrono::seconds(10),
                                 QObject* parent = nullptr);
    ~PortalGlobalHotKeys() override;
    PortalGlobalHotKeys(const PortalGlobalHotKeys&) = delete;
    PortalGlobalHotKeys& operator=(const PortalGlobalHotKeys&) = delete;

    std::optional<EventHandlerRef> installEventHandler(EventHandler handler) override;
    void removeEventHandler(EventHandlerRef handler) override;
    std::optional<HotKeyRef> registerHotKey(KeyCombination keys, HotKeyIdentity identity) override;
    void unregisterHotKey(HotKeyRef hotKey) override;
    QString route() const override;

private slots:
    void activated(const QDBusMessage& signal);

private:
    // One entry of the session's shortcuts, as the portal is given it.
    struct Shortcut {
        QString id;
        QString description;
        QString trigger;  // as the freedesktop shortcuts format spells it
        QString keys;     // as our settings spell it, for messages

        friend bool operator==(const Shortcut&, const Shortcut&) = default;
    };
    struct HotKey {
        HotKeyIdentity identity;
        Shortcut shortcut;
    };

    std::vector<Shortcut> wantedShortcuts() const;
    void scheduleUpdate();
    void update();
    void createSession(const std::vector<Shortcut>& shortcuts);
    void closeSession(bool thenUpdate);
    void reportFailure(const std::vector<Shortcut>& shortcuts, const QString& why) const;

    QDBusConnection bus_;
    std::chrono::milliseconds answerLimit_;
    std::unique_ptr<PortalRequest> request_;
    QTimer updateTimer_;
    quint64 nextRef_ = 1;
    HotKeyHandlers handlers_;
    std::map<HotKeyRef, HotKey> hotKeys_;
    // The shortcuts last asked of the portal: those of the open or coming
    // session, or those it refused.
    std::vector<Shortcut> askedShortcuts_;
    // Our open session's handle; empty while there is none.
    QString sessionHandle_;
    bool closing_ = false;
};
