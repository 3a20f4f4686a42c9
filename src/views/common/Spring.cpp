/*
 * Evaluates a damped spring's motion from 0 to 1 in closed form, so any moment can be asked for
 * without stepping through earlier ones. The constructor stores the settling time once, and
 * valueAtFraction() uses it to turn an animation's progress into seconds for value().
 */
#include "views/common/Spring.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

// The lower bounds keep the later divisions away from zero. The settling time must be initialised
// last because settlingDuration() reads the other two fields.
Spring::Spring(qreal response, qreal dampingFraction)
    : response_(std::max(response, qreal(0.001))),
      dampingFraction_(std::max(dampingFraction, qreal(0.001))),
      settlingSeconds_(settlingDuration().count() / 1000.0) {}

qreal Spring::value(qreal seconds) const {
    if (seconds <= 0) {
        return 0;
    }
    const qreal omega = 2 * M_PI / response_;
    const qreal zeta = dampingFraction_;
    const qreal t = seconds;
    if (zeta < 1) {
        const qreal damped = omega * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * omega * t) *
                       (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
    }
    if (zeta == 1) {
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    }
    // Overdamped: two real decay rates.
    const qreal root = omega * std::sqrt(zeta * zeta - 1);
    const qreal slow = zeta * omega - root;
    const qreal fast = zeta * omega + root;
    return 1 - (fast * std::exp(-slow * t) - slow * std::exp(-fast * t)) / (fast - slow);
}

std::chrono::milliseconds Spring::settlingDuration(qreal tolerance) const {
    const qreal omega = 2 * M_PI / response_;
    const qreal zeta = dampingFraction_;
    qreal seconds = 0;
    if (zeta < 1) {
        // The distance to 1 never exceeds e^(-zeta omega t) / sqrt(1 - zeta^2).
        const qreal amplitude = 1 / std::sqrt(1 - zeta * zeta);
        // Solves that envelope for the tolerance. Response 0.5 and damping 0.8 give ln(1.667 /
        // 0.001) / (0.8 * 12.57), about 0.738 s.
        seconds = std::log(amplitude / tolerance) / (zeta * omega);
    } else {
        // No closed form for the crossing: step along the monotone approach.
        const qreal step = response_ / 200;
        // Without overshoot the first time within tolerance is also the last, so the search can
        // stop there.
        while (1 - value(seconds) > tolerance) {
            seconds += step;
        }
    }
    return std::chrono::milliseconds(qCeil(seconds * 1000));
}

qreal Spring::valueAtFraction(qreal fraction) const {
    if (fraction >= 1) {
        return 1;
    }
    return value(std::max(fraction, qreal(0)) * settlingSeconds_);
}
