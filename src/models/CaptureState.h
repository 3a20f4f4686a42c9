#pragma once

#include <optional>

#include "models/CaptureMode.h"

// The phase of the capture session. Deliberately without equality: nothing
// in the program compares two states, observers only inspect the current one.
class CaptureState {
public:
    // `countdown`: a timed capture waits for its seconds to run out.
    enum class Kind { idle, toolbar, countdown, capturing };

    static CaptureState idle() { return CaptureState(Kind::idle, std::nullopt); }
    static CaptureState toolbar() { return CaptureState(Kind::toolbar, std::nullopt); }
    static CaptureState countdown(CaptureMode mode) { return CaptureState(Kind::countdown, mode); }
    static CaptureState capturing(CaptureMode mode) { return CaptureState(Kind::capturing, mode); }

    Kind kind() const { return kind_; }
    // The mode of a `countdown` or `capturing` state; nothing for the others.
    std::optional<CaptureMode> capturingMode() const { return mode_; }

private:
    CaptureState(Kind kind, std::optional<CaptureMode> mode) : kind_(kind), mode_(mode) {}

    Kind kind_;
    std::optional<CaptureMode> mode_;
};
