#pragma once

#include "platform/ScreenCaptureAccess.h"

class FakeScreenCaptureAccess : public ScreenCaptureAccess {
public:
    bool preflight() const override { return preflightAnswer; }
    bool request() override {
        ++requestCalls;
        return requestAnswer;
    }

    bool preflightAnswer = true;
    bool requestAnswer = true;
    int requestCalls = 0;
};
