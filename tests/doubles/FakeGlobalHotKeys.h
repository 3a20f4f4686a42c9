/*
 * Keeps installed handlers and registered hot keys in maps under numeric references, and lets a
 * test deliver presses by hand. Each install, remove, register and unregister is logged before any
 * refusal is applied, so the log shows the order of attempts, including those that failed.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QStringList>

#include "platform/GlobalHotKeys.h"

// Hot keys a test can refuse, inspect and press.
class FakeGlobalHotKeys : public GlobalHotKeys {
public:
    struct HotKey {
        KeyCombination keys;
        HotKeyIdentity identity;
    };

    std::optional<EventHandlerRef> installEventHandler(EventHandler handler) override {
        calls.append(QStringLiteral("install"));
        if (refuseInstall) {
            return std::nullopt;
        }
        // Handlers and hot keys draw from one counter, starting at 1, so no two of them share a
        // number and a removed number is not reused.
        handlers.insert(++lastRef, std::move(handler));
        return lastRef;
    }
    void removeEventHandler(EventHandlerRef handler) override {
        calls.append(QStringLiteral("remove"));
        handlers.remove(handler);
    }
    std::optional<HotKeyRef> registerHotKey(KeyCombination keys, HotKeyIdentity identity) override {
        calls.append(QStringLiteral("register"));
        if (refuseRegister) {
            return std::nullopt;
        }
        hotKeys.insert(++lastRef, HotKey{keys, identity});
        return lastRef;
    }
    void unregisterHotKey(HotKeyRef hotKey) override {
        calls.append(QStringLiteral("unregister"));
        hotKeys.remove(hotKey);
    }

    // A hot-key press as the platform reports it, to every installed handler;
    // nothing stands for an identity that could not be read.
    void press(std::optional<HotKeyIdentity> identity) {
        // Loops over a copy so that a handler may install or remove handlers during the press;
        // such changes take effect from the next press. The identity is not checked against
        // hotKeys, so a test can also report one that was not registered.
        for (const EventHandler& handler : QMap(handlers)) {
            handler(identity);
        }
    }

    QString route() const override { return routeText; }

    bool refuseInstall = false;
    QString routeText;
    bool refuseRegister = false;
    QMap<EventHandlerRef, EventHandler> handlers;
    QMap<HotKeyRef, HotKey> hotKeys;
    QStringList calls;
    quint64 lastRef = 0;
};
