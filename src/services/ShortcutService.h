#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

#include "platform/GlobalHotKeys.h"

class CaptureService;
class Scheduler;

// The system-wide shortcut Super+Shift+S, which starts a capture from
// anywhere, whichever application is in front. It holds at most one hot key and
// one event handler; the capture always starts later, on the main queue.
class ShortcutService : public QObject {
    Q_OBJECT

public:
    static constexpr GlobalHotKeys::KeyCombination keyCombination{
        U's', GlobalHotKeys::super | GlobalHotKeys::shift};
    static constexpr GlobalHotKeys::HotKeyIdentity hotKeyIdentity{
        GlobalHotKeys::fourCharCode("WREN"), 1};

    // The one service, as the hot-key callback finds it; startup assigns it
    // right after creating the service. Weak: it empties when the service goes.
    static QPointer<ShortcutService> instance;

    ShortcutService(CaptureService& captureService, GlobalHotKeys& globalHotKeys,
                    Scheduler& scheduler);

    // Installs the handler and the hot key, replacing any earlier registration of this service.
    // True when both the handler and the hot key are in place; after a failure
    // the service holds neither.
    bool registerHotKey();
    // Removes the hot key and the handler, if any.
    void unregisterHotKey();

    std::optional<GlobalHotKeys::HotKeyRef> hotKeyRef() const { return hotKeyRef_; }
    // A sentence on how the shortcut reaches Clipwren where that is not the
    // usual way, for the settings; empty where there is nothing to say.
    QString routeDescription() const;
    std::optional<GlobalHotKeys::EventHandlerRef> eventHandlerRef() const {
        return eventHandlerRef_;
    }

    // The handler: carries no service of its own and finds it through `instance`
    // when the deferred task runs. A missing identity counts as id 0.
    static void hotKeyCallback(Scheduler& scheduler,
                               std::optional<GlobalHotKeys::HotKeyIdentity> identity);

private:
    std::optional<GlobalHotKeys::HotKeyRef> hotKeyRef_;
    std::optional<GlobalHotKeys::EventHandlerRef> eventHandlerRef_;
    CaptureService& captureService_;
    GlobalHotKeys& globalHotKeys_;
    Scheduler& scheduler_;
};
