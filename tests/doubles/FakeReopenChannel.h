#pragma once

#include <QList>

#include "platform/ReopenChannel.h"

// Answers claimOrForward() with a chosen role, records what it was asked to
// send, and lets the test deliver messages as if a later launch had sent them.
class FakeReopenChannel : public ReopenChannel {
public:
    Role claimOrForward(const QByteArray& message) override {
        sentMessages.append(message);
        return role;
    }
    void setMessageHandler(std::function<void(const QByteArray&)> handler) override {
        this->handler = std::move(handler);
    }
    void deliver(const QByteArray& message) {
        if (handler) {
            handler(message);
        }
    }

    Role role = Role::primary;
    QList<QByteArray> sentMessages;
    std::function<void(const QByteArray&)> handler;
};
