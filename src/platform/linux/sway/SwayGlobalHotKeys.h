#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

#include "platform/GlobalHotKeys.h"
#include "platform/linux/HotKeyHandlers.h"

class SwayIpc;

// Hot keys as sway bindings made at run time over its IPC socket. A
// combination becomes `bindsym --no-repeat <keys> nop <token>`, the token
// naming this registration of this process; sway reports the binding's
// command when the keys are pressed, and the token tells which hot key it
// was. The user's config file is never touched: the binding lasts until we
// unbind it, this object goes, or sway reloads its config.
//
// A combination the user's config already binds is refused rather than taken
// over. When sway reloads its config (which drops bindings made at run time)
// ours are made again, unless the new config binds the keys itself. Nothing
// is available when sway does not answer.
class SwayGlobalHotKeys final : public QObject, public GlobalHotKeys {
    Q_OBJECT

public:
    // Talks to sway at `socketPath`, or at $SWAYSOCK's when empty.
    explicit SwayGlobalHotKeys(QString socketPath = {}, QObject* parent = nullptr);
    ~SwayGlobalHotKeys() override;
    SwayGlobalHotKeys(const SwayGlobalHotKeys&) = delete;
    SwayGlobalHotKeys& operator=(const SwayGlobalHotKeys&) = delete;

    std::optional<EventHandlerRef> installEventHandler(EventHandler handler) override;
    void removeEventHandler(EventHandlerRef handler) override;
    std::optional<HotKeyRef> registerHotKey(KeyCombination keys, HotKeyIdentity identity) override;
    void unregisterHotKey(HotKeyRef hotKey) override;
    QString route() const override;

    // The command our binding of a registration runs, "nop clipwren-hotkey-<pid>-<ref>".
    static QString bindingCommand(qint64 processId, HotKeyRef ref);

private:
    struct HotKey {
        KeyCombination keys;
        QString combination;  // as given to bindsym
        QString command;      // what sway reports when it runs
        HotKeyIdentity identity;
    };

    void bindingRun(const QString& command);
    void bindAgain();

    std::unique_ptr<SwayIpc> ipc_;
    quint64 nextRef_ = 1;
    HotKeyHandlers handlers_;
    std::map<HotKeyRef, HotKey> hotKeys_;
};
