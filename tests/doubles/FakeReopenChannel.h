#pragma once

#include "platform/ReopenChannel.h"

class FakeReopenChannel : public ReopenChannel {
public:
    Role claimOrForward() override { return role; }
    void setReopenHandler(std::function<void()> handler) override {
        this->handler = std::move(handler);
    }
    void deliverReopen() {
        if (handler) {
            handler();
        }
    }

    Role role = Role::primary;
    std::function<void()> handler;
};
