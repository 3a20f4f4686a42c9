#pragma once

#include <optional>

#include "models/CaptureMode.h"

// The phase of the capture session. Deliberately without equality: nothing
// in the program compares two states, observers only inspect the current one.
class CaptureState {
public:
    enum class Kind { idle, toolbar, capturing };

    static CaptureState idle() { return CaptureState(Kind::idle, std::nullopt); }
    static CaptureState toolbar() { return CaptureState(Kind::toolbar, std::nullopt); }
    static CaptureState capturing(CaptureMode mode) { return CaptureState(Kind::capturing, mode); }

    Kind kind() const { return kind_; }
    // The mode of a `capturing` state; nothing for the other cases.
    std::optional<CaptureMode> capturingMode() const { return mode_; }

private:
    CaptureState(Kind kind, std::optional<CaptureMode> mode) : kind_(kind), mode_(mode) {}

    Kind kind_;
    std::optional<CaptureMode> mode_;
};
