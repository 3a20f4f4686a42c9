#include "services/ShortcutService.h"

#include "platform/Scheduler.h"
#include "services/CaptureService.h"

QPointer<ShortcutService> ShortcutService::instance;

ShortcutService::ShortcutService(CaptureService& captureService, GlobalHotKeys& globalHotKeys,
                                 Scheduler& scheduler, DesktopKeyBinding* desktopKeyBinding)
    : captureService_(captureService),
      globalHotKeys_(globalHotKeys),
      scheduler_(scheduler),
      desktopKeyBinding_(desktopKeyBinding) {}

bool ShortcutService::registerHotKey() {
    unregisterHotKey();
    // The desktop runs the shortcut itself, from its own settings. A key grab
    // of ours would only hear the keys in our own X11 windows, take them from
    // the desktop's other X11 windows, and work where the user never added it.
    if (desktopKeyBinding_) {
        return true;
    }

    // The handler keeps only the scheduler, which belongs to the platform and
    // outlives the service; the service itself is looked up when the task runs.
    Scheduler& scheduler = scheduler_;
    eventHandlerRef_ = globalHotKeys_.installEventHandler(
        [&scheduler](std::optional<GlobalHotKeys::HotKeyIdentity> identity) {
            hotKeyCallback(scheduler, identity);
        });
    if (!eventHandlerRef_) {
        return false;
    }

    hotKeyRef_ = globalHotKeys_.registerHotKey(keyCombination, hotKeyIdentity);
    if (hotKeyRef_) {
        return true;
    }

    unregisterHotKey();
    return false;
}

QString ShortcutService::routeDescription() const {
    // Where the desktop runs the shortcut itself, its settings are the route.
    if (desktopKeyBinding_) {
        return desktopKeyBindingDescription();
    }
    const QString route = globalHotKeys_.route();
    if (route.isEmpty()) {
        return {};
    }
    if (!hotKeyRef_) {
        return QStringLiteral(
            "Super+Shift+S is not available here. Bind the command clipwren "
            "to a key in your desktop's keyboard settings.");
    }
    return QStringLiteral("Super+Shift+S reaches Clipwren through %1.").arg(route);
}

DesktopKeyBinding::State ShortcutService::desktopKeyBindingState() const {
    return desktopKeyBinding_ ? desktopKeyBinding_->state() : DesktopKeyBinding::State::absent;
}

QString ShortcutService::desktopKeyBindingDescription() const {
    if (!desktopKeyBinding_) {
        return {};
    }
    const QString desktop = desktopKeyBinding_->desktopName();
    switch (desktopKeyBinding_->state()) {
        case DesktopKeyBinding::State::present:
            return QStringLiteral(
                       "Super+Shift+S is a custom shortcut in %1's keyboard settings. "
                       "Change its keys there if you like.")
                .arg(desktop);
        case DesktopKeyBinding::State::absent:
            return QStringLiteral(
                       "%1 runs global shortcuts from its own keyboard settings. "
                       "Clipwren adds Super+Shift+S there only when you ask.")
                .arg(desktop);
        case DesktopKeyBinding::State::locked:
            break;
    }
    return QStringLiteral(
               "%1's keyboard settings are locked on this computer. "
               "Ask whoever looks after it to bind the command clipwren to a key.")
        .arg(desktop);
}

QString ShortcutService::desktopKeyBindingAction() const {
    if (!desktopKeyBinding_) {
        return {};
    }
    switch (desktopKeyBinding_->state()) {
        case DesktopKeyBinding::State::absent:
            return QStringLiteral("Add to %1 Shortcuts").arg(desktopKeyBinding_->desktopName());
        case DesktopKeyBinding::State::present:
            return QStringLiteral("Remove from %1 Shortcuts")
                .arg(desktopKeyBinding_->desktopName());
        case DesktopKeyBinding::State::locked:
            break;
    }
    return {};
}

QString ShortcutService::toggleDesktopKeyBinding() {
    return desktopKeyBindingState() == DesktopKeyBinding::State::present ? removeDesktopKeyBinding()
                                                                         : addDesktopKeyBinding();
}

QString ShortcutService::addDesktopKeyBinding() {
    if (!desktopKeyBinding_) {
        return {};
    }
    const DesktopKeyBinding::Addition addition = desktopKeyBinding_->add(keyCombination);
    const QString desktop = desktopKeyBinding_->desktopName();
    switch (addition.outcome) {
        case DesktopKeyBinding::Addition::Outcome::added:
            emit desktopKeyBindingChanged();
            return {};
        case DesktopKeyBinding::Addition::Outcome::taken: {
            // The name is the user's own, of any length: the sentence stays one line.
            constexpr qsizetype longestName = 40;
            const QString holder = addition.holder.size() > longestName
                                       ? addition.holder.left(longestName - 1) + QChar(0x2026)
                                       : addition.holder;
            return failure(
                QStringLiteral("Super+Shift+S is already “%1” in %2's keyboard settings.")
                    .arg(holder, desktop));
        }
        case DesktopKeyBinding::Addition::Outcome::failed:
            break;
    }
    return failure(QStringLiteral("%1's keyboard settings could not be changed.").arg(desktop));
}

QString ShortcutService::removeDesktopKeyBinding() {
    if (!desktopKeyBinding_) {
        return {};
    }
    if (!desktopKeyBinding_->remove()) {
        return failure(QStringLiteral("%1's keyboard settings could not be changed.")
                           .arg(desktopKeyBinding_->desktopName()));
    }
    emit desktopKeyBindingChanged();
    return {};
}

QString ShortcutService::failure(const QString& message) {
    qWarning("Clipwren: %s", qPrintable(message));
    return message;
}

void ShortcutService::unregisterHotKey() {
    if (hotKeyRef_) {
        globalHotKeys_.unregisterHotKey(*hotKeyRef_);
        hotKeyRef_.reset();
    }
    if (eventHandlerRef_) {
        globalHotKeys_.removeEventHandler(*eventHandlerRef_);
        eventHandlerRef_.reset();
    }
}

void ShortcutService::hotKeyCallback(Scheduler& scheduler,
                                     std::optional<GlobalHotKeys::HotKeyIdentity> identity) {
    // Only the id tells our hot key; the signature is not compared.
    const quint32 id = identity ? identity->id : 0;
    if (id != hotKeyIdentity.id) {
        return;
    }
    // Never inside the handler: the capture starts on a later turn of the main loop.
    scheduler.post(nullptr, [] {
        if (ShortcutService* service = instance.data()) {
            service->captureService_.startCapture();
        }
    });
}
