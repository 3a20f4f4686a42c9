#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "platform/GlobalHotKeys.h"
#include "platform/linux/HotKeyHandlers.h"

class HyprlandIpc;

// Hot keys as Hyprland bindings made at run time with its bind keyword. A
// combination becomes `bind = <keys>,event,<token>`, the token naming this
// registration of this process: on a press Hyprland's `event` dispatcher
// sends "custom>><token>" on its event socket, which we read, and the token
// tells which hot key it was. Nothing is started per press.
//
// A Hyprland without the `event` dispatcher refuses that binding; then the
// keys run our own program again (`exec` of its absolute path, quoted), which
// hands over to the instance running and brings up its toolbar. Such a
// press reaches no event handler here.
//
// The user's config file is never touched: a binding lasts until we unbind
// it, this object goes, or Hyprland reloads its config. A combination the
// user's config already binds is refused rather than taken over. After a
// reload ours are made again, unless the new config binds the keys itself.
// Nothing is available when Hyprland does not answer.
class HyprlandGlobalHotKeys final : public QObject, public GlobalHotKeys {
    Q_OBJECT

public:
    // Talks to Hyprland at `requestSocketPath`, or at the environment's
    // instance when empty; `program` is what a binding by `exec` runs,
    // this program when empty.
    explicit HyprlandGlobalHotKeys(QString requestSocketPath = {}, QString program = {},
                                   QObject* parent = nullptr);
    ~HyprlandGlobalHotKeys() override;
    HyprlandGlobalHotKeys(const HyprlandGlobalHotKeys&) = delete;
    HyprlandGlobalHotKeys& operator=(const HyprlandGlobalHotKeys&) = delete;

    std::optional<EventHandlerRef> installEventHandler(EventHandler handler) override;
    void removeEventHandler(EventHandlerRef handler) override;
    std::optional<HotKeyRef> registerHotKey(KeyCombination keys, HotKeyIdentity identity) override;
    void unregisterHotKey(HotKeyRef hotKey) override;
    QString route() const override;

    // The data our binding of a registration sends, "clipwren-hotkey-<pid>-<ref>".
    static QString eventToken(qint64 processId, HotKeyRef ref);
    // `program` as the shell reads it back: one word, whatever it holds.
    static QString shellQuoted(const QString& program);

private:
    struct HotKey {
        KeyCombination keys;
        QString combination;  // as the bind keyword takes it
        QString action;       // the dispatcher and its argument
        QString token;        // empty for a binding by exec
        HotKeyIdentity identity;
    };

    bool bind(const QString& combination, const QString& action);
    void customEvent(const QString& data);
    void bindAgain();

    std::unique_ptr<HyprlandIpc> ipc_;
    QString program_;
    quint64 nextRef_ = 1;
    HotKeyHandlers handlers_;
    std::map<HotKeyRef, HotKey> hotKeys_;
};
