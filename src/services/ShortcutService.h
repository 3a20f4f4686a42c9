#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

#include "platform/DesktopKeyBinding.h"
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

    // `desktopKeyBinding`: the desktop's keyboard settings, where the desktop
    // takes our shortcut only there; null elsewhere.
    ShortcutService(CaptureService& captureService, GlobalHotKeys& globalHotKeys,
                    Scheduler& scheduler, DesktopKeyBinding* desktopKeyBinding = nullptr);

    // Installs the handler and the hot key, replacing any earlier registration of this service.
    // True when both the handler and the hot key are in place; after a failure
    // the service holds neither. Where the desktop runs the shortcut from its
    // own settings, nothing is installed, and that is no failure.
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

    // Whether the user may add Super+Shift+S to the desktop's keyboard
    // settings (GNOME without a shortcuts portal).
    bool offersDesktopKeyBinding() const { return desktopKeyBinding_ != nullptr; }
    DesktopKeyBinding::State desktopKeyBindingState() const;
    // What the desktop's settings hold for us, in a sentence; empty where
    // nothing is offered.
    QString desktopKeyBindingDescription() const;
    // The button that adds or takes out the shortcut: "Add to GNOME
    // Shortcuts" or "Remove from GNOME Shortcuts"; empty where the user
    // cannot change it.
    QString desktopKeyBindingAction() const;
    // Adds the shortcut, or takes it out when it is there, at the user's word.
    // Empty when done, otherwise what went wrong, in a sentence.
    QString toggleDesktopKeyBinding();

    // The handler: carries no service of its own and finds it through `instance`
    // when the deferred task runs. A missing identity counts as id 0.
    static void hotKeyCallback(Scheduler& scheduler,
                               std::optional<GlobalHotKeys::HotKeyIdentity> identity);

signals:
    // The shortcut was added to or taken out of the desktop's settings.
    void desktopKeyBindingChanged();

private:
    QString addDesktopKeyBinding();
    QString removeDesktopKeyBinding();
    // Says a failed change on stderr too, and gives it back.
    static QString failure(const QString& message);

    std::optional<GlobalHotKeys::HotKeyRef> hotKeyRef_;
    std::optional<GlobalHotKeys::EventHandlerRef> eventHandlerRef_;
    CaptureService& captureService_;
    GlobalHotKeys& globalHotKeys_;
    Scheduler& scheduler_;
    DesktopKeyBinding* desktopKeyBinding_;
};
