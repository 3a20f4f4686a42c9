#pragma once

#include "platform/LoginItemService.h"

// A login item whose state and failures a test sets, counting the calls made.
class FakeLoginItemService : public LoginItemService {
public:
    Status status() const override { return currentStatus; }
    bool registerItem() override {
        ++registerCalls;
        if (failChanges) {
            return false;
        }
        currentStatus = Status::enabled;
        return true;
    }
    bool unregisterItem() override {
        ++unregisterCalls;
        if (failChanges) {
            return false;
        }
        currentStatus = Status::notRegistered;
        return true;
    }

    Status currentStatus = Status::notRegistered;
    bool failChanges = false;
    int registerCalls = 0;
    int unregisterCalls = 0;
};
