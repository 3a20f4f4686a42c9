#include "services/ShortcutService.h"

#include "platform/Scheduler.h"
#include "services/CaptureService.h"

QPointer<ShortcutService> ShortcutService::instance;

ShortcutService::ShortcutService(CaptureService& captureService, GlobalHotKeys& globalHotKeys,
                                 Scheduler& scheduler)
    : captureService_(captureService), globalHotKeys_(globalHotKeys), scheduler_(scheduler) {}

bool ShortcutService::registerHotKey() {
    unregisterHotKey();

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
