#pragma once

#include <optional>

#include "FakePermissionAnswer.h"
#include "platform/ScreenCaptureAccess.h"

class FakeScreenCaptureAccess : public ScreenCaptureAccess {
public:
    bool preflight() const override {
        ++preflightCalls;
        if (answer) {
            return answer->check();
        }
        return preflightAnswer;
    }
    bool request() override {
        ++requestCalls;
        if (answer) {
            return answer->check();
        }
        return requestAnswer;
    }

    QString refusalRemedy() const override { return remedy; }
    void setAnswerHandler(std::function<void()> handler) override {
        answerHandler = std::move(handler);
    }

    bool preflightAnswer = true;
    bool requestAnswer = true;
    // Said when access is refused for good.
    QString remedy;
    // Where a late answer is told.
    std::function<void()> answerHandler;
    // When set, preflight and request both answer from it (and count as checks).
    mutable std::optional<FakePermissionAnswer> answer;
    int requestCalls = 0;
    mutable int preflightCalls = 0;
};
