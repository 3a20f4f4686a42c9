#include "platform/linux/portal/PortalGlobalHotKeys.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <utility>

#include "platform/linux/portal/PortalRequest.h"
#include "platform/linux/sway/SwayKeyCombination.h"

namespace {

const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// One element of the shortcuts the portal is given: D-Bus type (sa{sv}), the
// shortcut's id and its properties.
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};

}  // namespace

Q_DECLARE_METATYPE(PortalShortcutEntry)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

void registerShortcutTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcutEntry>();
        qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// The combination as the settings write it, "Super+Shift+S".
QString readable(GlobalHotKeys::KeyCombination keys) {
    QStringList parts;
    if ((keys.modifiers & GlobalHotKeys::super) != 0) {
        parts << QStringLiteral("Super");
    }
    if ((keys.modifiers & GlobalHotKeys::shift) != 0) {
        parts << QStringLiteral("Shift");
    }
    if ((keys.modifiers & GlobalHotKeys::control) != 0) {
        parts << QStringLiteral("Ctrl");
    }
    if ((keys.modifiers & GlobalHotKeys::alt) != 0) {
        parts << QStringLiteral("Alt");
    }
    parts << (keys.key == U' ' ? QStringLiteral("Space")
                               : QString::fromUcs4(&keys.key, 1).toUpper());
    return parts.join(u'+');
}

// The combination as the freedesktop shortcuts format spells a trigger, which
// is what the portal reads in "preferred_trigger": the modifier names of
// xkbcommon (CTRL, ALT, SHIFT, LOGO) and the key's keysym name, joined by '+'.
// Super is LOGO there, as in xkbcommon; Plasma's portal refuses a trigger
// with a modifier it does not know, "SUPER" among them. Nothing for a key
// without a keysym name or a modifier we have no name for.
std::optional<QString> trigger(GlobalHotKeys::KeyCombination keys) {
    constexpr quint32 known =
        GlobalHotKeys::super | GlobalHotKeys::shift | GlobalHotKeys::control | GlobalHotKeys::alt;
    if ((keys.modifiers & ~known) != 0) {
        return std::nullopt;
    }
    const auto key = SwayKeyCombination::keysymName(keys.key);
    if (!key) {
        return std::nullopt;
    }
    QStringList parts;
    if ((keys.modifiers & GlobalHotKeys::super) != 0) {
        parts << QStringLiteral("LOGO");
    }
    if ((keys.modifiers & GlobalHotKeys::shift) != 0) {
        parts << QStringLiteral("SHIFT");
    }
    if ((keys.modifiers & GlobalHotKeys::control) != 0) {
        parts << QStringLiteral("CTRL");
    }
    if ((keys.modifiers & GlobalHotKeys::alt) != 0) {
        parts << QStringLiteral("ALT");
    }
    parts << *key;
    return parts.join(u'+');
}

// The shortcut's id: the identity, which is ours and the same in every run,
// so the desktop finds the key the user chose for it last time.
QString shortcutId(GlobalHotKeys::HotKeyIdentity identity) {
    QString signature;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((identity.signature >> shift) & 0xff);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            signature = QStringLiteral("%1").arg(identity.signature, 8, 16, QLatin1Char('0'));
            break;
        }
        signature += QLatin1Char(c);
    }
    return QStringLiteral("hotkey-%1-%2").arg(signature).arg(identity.id);
}

// An object path that came as one ("o") or as a string ("s").
QString pathOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    return value.toString();
}

}  // namespace

PortalGlobalHotKeys::PortalGlobalHotKeys(QDBusConnection bus, std::chrono::milliseconds answerLimit,
                                         QObject* parent)
    : QObject(parent),
      bus_(std::move(bus)),
      answerLimit_(answerLimit),
      request_(std::make_unique<PortalRequest>(bus_)) {
    registerShortcutTypes();
    updateTimer_.setSingleShot(true);
    updateTimer_.setInterval(0);
    connect(&updateTimer_, &QTimer::timeout, this, &PortalGlobalHotKeys::update);
    // Presses come as signals of the portal object, whatever the session:
    // listen before any session exists, so that none is missed.
    bus_.connect(PortalRequest::service, PortalRequest::objectPath, interface,
                 QStringLiteral("Activated"), this, SLOT(activated(QDBusMessage)));
}

PortalGlobalHotKeys::~PortalGlobalHotKeys() {
    bus_.disconnect(PortalRequest::service, PortalRequest::objectPath, interface,
                    QStringLiteral("Activated"), this, SLOT(activated(QDBusMessage)));
    if (!sessionHandle_.isEmpty()) {
        closeSession(false);
    }
}

std::optional<GlobalHotKeys::EventHandlerRef> PortalGlobalHotKeys::installEventHandler(
    EventHandler handler) {
    const EventHandlerRef ref = nextRef_++;
    handlers_.add(ref, std::move(handler));
    return ref;
}

void PortalGlobalHotKeys::removeEventHandler(EventHandlerRef handler) {
    handlers_.remove(handler);
}

std::optional<GlobalHotKeys::HotKeyRef> PortalGlobalHotKeys::registerHotKey(
    KeyCombination keys, HotKeyIdentity identity) {
    const auto preferredTrigger = trigger(keys);
    if (!preferredTrigger) {
        qWarning("Global hot key: the desktop portal has no name for the key");
        return std::nullopt;
    }
    const HotKeyRef ref = nextRef_++;
    const QString keysText = readable(keys);
    hotKeys_.emplace(ref, HotKey{identity, Shortcut{shortcutId(identity),
                                                    QStringLiteral("Clipwren: ") + keysText,
                                                    *preferredTrigger, keysText}});
    scheduleUpdate();
    return ref;
}

void PortalGlobalHotKeys::unregisterHotKey(HotKeyRef hotKey) {
    if (hotKeys_.erase(hotKey) != 0) {
        scheduleUpdate();
    }
}

QString PortalGlobalHotKeys::route() const {
    return QStringLiteral(
        "the desktop's global shortcuts (listed under Clipwren in its shortcut settings)");
}

std::vector<PortalGlobalHotKeys::Shortcut> PortalGlobalHotKeys::wantedShortcuts() const {
    // In the order of registration; an identity registered twice is one
    // shortcut, with the keys it was first registered with.
    std::vector<Shortcut> shortcuts;
    for (const auto& [ref, hotKey] : hotKeys_) {
        const bool known = std::any_of(
            shortcuts.begin(), shortcuts.end(),
            [&](const Shortcut& shortcut) { return shortcut.id == hotKey.shortcut.id; });
        if (!known) {
            shortcuts.push_back(hotKey.shortcut);
        }
    }
    return shortcuts;
}

void PortalGlobalHotKeys::scheduleUpdate() {
    // On the next turn of the event loop, so that the registrations of this
    // one share a session.
    updateTimer_.start();
}

void PortalGlobalHotKeys::update() {
    if (request_->isPending() || closing_) {
        return;  // we come back when the portal has answered
    }
    const std::vector<Shortcut> wanted = wantedShortcuts();
    if (wanted == askedShortcuts_) {
        return;
    }
    if (!sessionHandle_.isEmpty()) {
        // A session's shortcuts stay as they were made: make it again.
        closeSession(true);
        return;
    }
    askedShortcuts_ = wanted;
    if (!wanted.empty()) {
        createSession(wanted);
    }
}

void PortalGlobalHotKeys::createSession(const std::vector<Shortcut>& shortcuts) {
    QList<PortalShortcutEntry> entries;
    for (const Shortcut& shortcut : shortcuts) {
        entries.append({shortcut.id,
                        {{QStringLiteral("description"), shortcut.description},
                         {QStringLiteral("preferred_trigger"), shortcut.trigger}}});
    }
    const QVariantMap options{
        {QStringLiteral("session_handle_token"), sessionToken},
        {QStringLiteral("shortcuts"), QVariant::fromValue(entries)},
    };
    request_->start(
        interface, QStringLiteral("CreateSession"), {options}, answerLimit_,
        [this, shortcuts](const PortalRequest::Outcome& outcome) {
            using Kind = PortalRequest::Outcome::Kind;
            switch (outcome.kind) {
                case Kind::succeeded:
                    sessionHandle_ =
                        pathOf(outcome.results.value(QStringLiteral("session_handle")));
                    if (sessionHandle_.isEmpty()) {
                        reportFailure(shortcuts,
                                      QStringLiteral("the desktop portal made no session"));
                    }
                    break;
                case Kind::cancelled:
                case Kind::failed:
                    reportFailure(shortcuts,
                                  QStringLiteral("the desktop portal refused it (response %1)")
                                      .arg(outcome.responseCode));
                    break;
                case Kind::noAnswer:
                    reportFailure(shortcuts,
                                  QStringLiteral("the desktop portal did not answer within %1 s")
                                      .arg(double(answerLimit_.count()) / 1000.0));
                    break;
                case Kind::callFailed:
                    reportFailure(shortcuts,
                                  QStringLiteral("the desktop portal cannot make one (%1: %2)")
                                      .arg(outcome.errorName, outcome.errorMessage));
                    break;
            }
            // The registrations may have changed while the portal worked.
            scheduleUpdate();
        });
}

void PortalGlobalHotKeys::closeSession(bool thenUpdate) {
    const QString handle = std::exchange(sessionHandle_, QString());
    askedShortcuts_.clear();
    const QDBusPendingCall call =
        bus_.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service, handle,
                                                      sessionInterface, QStringLiteral("Close")),
                       int(answerLimit_.count()));
    if (!thenUpdate) {
        return;
    }
    // The next session has the same handle: it is asked for once this one is gone.
    closing_ = true;
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        closing_ = false;
        update();
    });
}

void PortalGlobalHotKeys::reportFailure(const std::vector<Shortcut>& shortcuts,
                                        const QString& why) const {
    QStringList combinations;
    for (const Shortcut& shortcut : shortcuts) {
        combinations << shortcut.keys;
    }
    qWarning("Clipwren: the global shortcut%s %s %s not available: %s",
             combinations.size() > 1 ? "s" : "", qUtf8Printable(combinations.join(u", ")),
             combinations.size() > 1 ? "are" : "is", qUtf8Printable(why));
}

void PortalGlobalHotKeys::activated(const QDBusMessage& signal) {
    const QVariantList arguments = signal.arguments();
    if (sessionHandle_.isEmpty() || arguments.size() < 2 ||
        pathOf(arguments.at(0)) != sessionHandle_) {
        return;  // another session's, perhaps another program's
    }
    const QString id = arguments.at(1).toString();
    for (const auto& [ref, hotKey] : hotKeys_) {
        if (hotKey.shortcut.id == id) {
            const HotKeyIdentity identity = hotKey.identity;
            handlers_.deliver(identity);  // may unregister: touch nothing of ours afterwards
            return;
        }
    }
}
