#include "platform/linux/hyprland/HyprlandGlobalHotKeys.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

#include "platform/linux/hyprland/HyprlandIpc.h"
#include "platform/linux/hyprland/HyprlandKeyCombination.h"

namespace {

// Whether a binding of Hyprland's bind list holds the keys.
bool isBound(const QJsonDocument& binds, GlobalHotKeys::KeyCombination keys) {
    for (const QJsonValue& value : binds.array()) {
        if (HyprlandKeyCombination::bindingHolds(value.toObject(), keys)) {
            return true;
        }
    }
    return false;
}

}  // namespace

HyprlandGlobalHotKeys::HyprlandGlobalHotKeys(QString requestSocketPath, QString program,
                                             QObject* parent)
    : QObject(parent),
      ipc_(std::make_unique<HyprlandIpc>(std::move(requestSocketPath))),
      program_(program.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(program)) {
    connect(ipc_.get(), &HyprlandIpc::customEvent, this, &HyprlandGlobalHotKeys::customEvent);
    connect(ipc_.get(), &HyprlandIpc::configReloaded, this, &HyprlandGlobalHotKeys::bindAgain);
}

HyprlandGlobalHotKeys::~HyprlandGlobalHotKeys() {
    // Bindings made at run time outlive us in Hyprland: give them back.
    for (const auto& [ref, hotKey] : hotKeys_) {
        ipc_->keyword(QStringLiteral("unbind"), hotKey.combination);
    }
}

QString HyprlandGlobalHotKeys::eventToken(qint64 processId, HotKeyRef ref) {
    return QStringLiteral("clipwren-hotkey-%1-%2").arg(processId).arg(ref);
}

QString HyprlandGlobalHotKeys::shellQuoted(const QString& program) {
    QString quoted = program;
    quoted.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

std::optional<GlobalHotKeys::EventHandlerRef> HyprlandGlobalHotKeys::installEventHandler(
    EventHandler handler) {
    if (!ipc_->listenToEvents()) {
        qWarning("Global hot key: Hyprland's event socket does not answer");
        return std::nullopt;
    }
    const EventHandlerRef ref = nextRef_++;
    handlers_.add(ref, std::move(handler));
    return ref;
}

void HyprlandGlobalHotKeys::removeEventHandler(EventHandlerRef handler) {
    handlers_.remove(handler);
}

bool HyprlandGlobalHotKeys::bind(const QString& combination, const QString& action) {
    return ipc_->keyword(QStringLiteral("bind"), combination + u',' + action);
}

std::optional<GlobalHotKeys::HotKeyRef> HyprlandGlobalHotKeys::registerHotKey(
    KeyCombination keys, HotKeyIdentity identity) {
    const auto combination = HyprlandKeyCombination::format(keys);
    if (!combination) {
        qWarning("Global hot key: Hyprland has no name for the key");
        return std::nullopt;
    }
    const auto binds = ipc_->requestJson(QStringLiteral("binds"));
    if (!binds) {
        qWarning("Global hot key: Hyprland does not answer on its IPC socket");
        return std::nullopt;
    }
    if (isBound(*binds, keys)) {
        qWarning("Global hot key: the Hyprland config already binds %s",
                 qUtf8Printable(*combination));
        return std::nullopt;
    }
    // Presses must reach us before the binding can fire.
    if (!ipc_->listenToEvents()) {
        qWarning("Global hot key: Hyprland's event socket does not answer");
        return std::nullopt;
    }
    const HotKeyRef ref = nextRef_++;
    HotKey hotKey{keys, *combination, {}, {}, identity};
    const QString token = eventToken(QCoreApplication::applicationPid(), ref);
    const QString sendEvent = QStringLiteral("event,") + token;
    const QString runUs = QStringLiteral("exec,") + shellQuoted(program_);
    if (bind(*combination, sendEvent)) {
        hotKey.action = sendEvent;
        hotKey.token = token;
    } else if (bind(*combination, runUs)) {
        qWarning("Global hot key: Hyprland has no event dispatcher; %s starts Clipwren again",
                 qUtf8Printable(*combination));
        hotKey.action = runUs;
    } else {
        qWarning("Global hot key: Hyprland refused the binding %s", qUtf8Printable(*combination));
        return std::nullopt;
    }
    hotKeys_.emplace(ref, std::move(hotKey));
    return ref;
}

void HyprlandGlobalHotKeys::unregisterHotKey(HotKeyRef hotKey) {
    const auto found = hotKeys_.find(hotKey);
    if (found == hotKeys_.end()) {
        return;
    }
    const QString combination = found->second.combination;
    hotKeys_.erase(found);
    ipc_->keyword(QStringLiteral("unbind"), combination);
}

QString HyprlandGlobalHotKeys::route() const {
    for (const auto& [ref, hotKey] : hotKeys_) {
        if (hotKey.token.isEmpty()) {
            return QStringLiteral(
                "a Hyprland key binding that starts Clipwren again, made while Clipwren "
                "runs (never written into your Hyprland config)");
        }
    }
    return QStringLiteral(
        "a Hyprland key binding that Clipwren makes while it runs (never written "
        "into your Hyprland config)");
}

void HyprlandGlobalHotKeys::bindAgain() {
    if (hotKeys_.empty()) {
        return;
    }
    const QJsonDocument binds =
        ipc_->requestJson(QStringLiteral("binds")).value_or(QJsonDocument());
    for (auto it = hotKeys_.begin(); it != hotKeys_.end();) {
        const HotKey& hotKey = it->second;
        // The user may have bound the keys in the config just reloaded: theirs stays.
        if (isBound(binds, hotKey.keys)) {
            qWarning("Global hot key: the reloaded Hyprland config binds %s; Clipwren leaves it",
                     qUtf8Printable(hotKey.combination));
            it = hotKeys_.erase(it);
            continue;
        }
        if (!bind(hotKey.combination, hotKey.action)) {
            qWarning("Global hot key: Hyprland refused the binding %s after reloading its config",
                     qUtf8Printable(hotKey.combination));
        }
        ++it;
    }
}

void HyprlandGlobalHotKeys::customEvent(const QString& data) {
    const QString token = data.trimmed();
    for (const auto& [ref, hotKey] : hotKeys_) {
        if (!hotKey.token.isEmpty() && hotKey.token == token) {
            const HotKeyIdentity identity = hotKey.identity;
            handlers_.deliver(identity);  // may unregister: touch nothing of ours afterwards
            return;
        }
    }
}
