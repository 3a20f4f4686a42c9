#pragma once

#include <QtGlobal>
#include <chrono>

// A damped spring described the way designers tune one: its response (the
// period of the undamped oscillation, in seconds) and its damping fraction
// (1 is critical damping, below 1 it overshoots). Moves a value from 0 to 1;
// animations run linearly over settlingDuration() and map their progress
// through valueAtFraction().
class Spring {
public:
    Spring(qreal response, qreal dampingFraction);

    qreal response() const { return response_; }
    qreal dampingFraction() const { return dampingFraction_; }

    // The spring's position at `seconds` after release, starting at rest at 0
    // and pulled towards 1.
    qreal value(qreal seconds) const;
    // How long until the spring stays within `tolerance` of 1 for good (the
    // decay envelope, not the first crossing).
    std::chrono::milliseconds settlingDuration(qreal tolerance = 0.001) const;
    // The value at a fraction 0..1 of settlingDuration(); exactly 1 at the end,
    // so an animation lands where it is going.
    qreal valueAtFraction(qreal fraction) const;

private:
    qreal response_;
    qreal dampingFraction_;
    qreal settlingSeconds_;
};
