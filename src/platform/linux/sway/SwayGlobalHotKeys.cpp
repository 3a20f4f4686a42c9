#include "platform/linux/sway/SwayGlobalHotKeys.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QStringList>
#include <utility>

#include "platform/linux/sway/SwayBindingConflicts.h"
#include "platform/linux/sway/SwayIpc.h"
#include "platform/linux/sway/SwayKeyCombination.h"

namespace {

// sway reports a binding's command as it was given; compare word by word.
QString normalised(const QString& command) {
    return command.simplified();
}

}  // namespace

SwayGlobalHotKeys::SwayGlobalHotKeys(QString socketPath, QObject* parent)
    : QObject(parent), ipc_(std::make_unique<SwayIpc>(std::move(socketPath))) {
    connect(ipc_.get(), &SwayIpc::bindingRun, this, &SwayGlobalHotKeys::bindingRun);
    connect(ipc_.get(), &SwayIpc::configReloaded, this, &SwayGlobalHotKeys::bindAgain);
}

SwayGlobalHotKeys::~SwayGlobalHotKeys() {
    // Bindings made at run time outlive us in sway: give them back.
    for (const auto& [ref, hotKey] : hotKeys_) {
        ipc_->runCommand(QStringLiteral("unbindsym --no-repeat ") + hotKey.combination);
    }
}

QString SwayGlobalHotKeys::bindingCommand(qint64 processId, HotKeyRef ref) {
    return QStringLiteral("nop clipwren-hotkey-%1-%2").arg(processId).arg(ref);
}

std::optional<GlobalHotKeys::EventHandlerRef> SwayGlobalHotKeys::installEventHandler(
    EventHandler handler) {
    if (!ipc_->subscribeToBindings()) {
        qWarning("Global hot key: sway does not answer on its IPC socket");
        return std::nullopt;
    }
    const EventHandlerRef ref = nextRef_++;
    handlers_.add(ref, std::move(handler));
    return ref;
}

void SwayGlobalHotKeys::removeEventHandler(EventHandlerRef handler) {
    handlers_.remove(handler);
}

std::optional<GlobalHotKeys::HotKeyRef> SwayGlobalHotKeys::registerHotKey(KeyCombination keys,
                                                                          HotKeyIdentity identity) {
    const auto combination = SwayKeyCombination::format(keys);
    if (!combination) {
        qWarning("Global hot key: sway has no name for the key");
        return std::nullopt;
    }
    const auto config = ipc_->request(SwayIpc::MessageType::getConfig);
    if (!config) {
        qWarning("Global hot key: sway does not answer on its IPC socket");
        return std::nullopt;
    }
    const QString configText = config->object().value(QLatin1String("config")).toString();
    if (SwayBindingConflicts::isBound(configText, keys)) {
        qWarning("Global hot key: the sway config already binds %s", qUtf8Printable(*combination));
        return std::nullopt;
    }
    // Presses must reach us before the binding can fire.
    if (!ipc_->subscribeToBindings()) {
        qWarning("Global hot key: sway refused the binding events");
        return std::nullopt;
    }
    const HotKeyRef ref = nextRef_++;
    const QString command = bindingCommand(QCoreApplication::applicationPid(), ref);
    if (!ipc_->runCommand(QStringLiteral("bindsym --no-repeat %1 %2").arg(*combination, command))) {
        qWarning("Global hot key: sway refused the binding %s", qUtf8Printable(*combination));
        return std::nullopt;
    }
    hotKeys_.emplace(ref, HotKey{keys, *combination, command, identity});
    return ref;
}

void SwayGlobalHotKeys::unregisterHotKey(HotKeyRef hotKey) {
    const auto found = hotKeys_.find(hotKey);
    if (found == hotKeys_.end()) {
        return;
    }
    // sway cannot tell whose binding holds the keys now; ours is the last
    // one we know of, so that is what goes.
    const QString combination = found->second.combination;
    hotKeys_.erase(found);
    ipc_->runCommand(QStringLiteral("unbindsym --no-repeat ") + combination);
}

QString SwayGlobalHotKeys::route() const {
    return QStringLiteral(
        "a sway key binding that Clipwren makes while it runs (never written "
        "into your sway config)");
}

void SwayGlobalHotKeys::bindAgain() {
    if (hotKeys_.empty()) {
        return;
    }
    const auto config = ipc_->request(SwayIpc::MessageType::getConfig);
    const QString configText =
        config ? config->object().value(QLatin1String("config")).toString() : QString();
    for (auto it = hotKeys_.begin(); it != hotKeys_.end();) {
        const HotKey& hotKey = it->second;
        // The user may have bound the keys in the config just reloaded: theirs stays.
        if (SwayBindingConflicts::isBound(configText, hotKey.keys)) {
            qWarning("Global hot key: the reloaded sway config binds %s; Clipwren leaves it",
                     qUtf8Printable(hotKey.combination));
            it = hotKeys_.erase(it);
            continue;
        }
        if (!ipc_->runCommand(QStringLiteral("bindsym --no-repeat %1 %2")
                                  .arg(hotKey.combination, hotKey.command))) {
            qWarning("Global hot key: sway refused the binding %s after reloading its config",
                     qUtf8Printable(hotKey.combination));
        }
        ++it;
    }
}

void SwayGlobalHotKeys::bindingRun(const QString& command) {
    const QString ran = normalised(command);
    for (const auto& [ref, hotKey] : hotKeys_) {
        if (hotKey.command == ran) {
            const HotKeyIdentity identity = hotKey.identity;
            handlers_.deliver(identity);  // may unregister: touch nothing of ours afterwards
            return;
        }
    }
}
