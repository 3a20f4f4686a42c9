/*
 * Compares Spring with a separate numerical solution of its motion for underdamped, critical and
 * overdamped settings, then checks what an animation relies on: a start at 0, an end at exactly 1
 * and a settling time after which the value stays near 1. The parameterised tests build their
 * spring from a case's response and damping, both in the same units as the integrator. A last test
 * pins the shape of one particular setting.
 */
#include <gtest/gtest.h>

#include <QtMath>
#include <cmath>

#include "views/common/Spring.h"

namespace {

struct SpringCase {
    const char* name;
    qreal response;
    qreal damping;
};

class SpringTest : public ::testing::TestWithParam<SpringCase> {};

// The spring's equation of motion, x'' = -w^2 (x - 1) - 2 zeta w x', integrated
// numerically (RK4) from rest at 0: an independent account of where it is.
std::vector<qreal> integrate(qreal response, qreal damping, qreal step, int steps) {
    // The response is the undamped period in seconds, so 0.5 gives about 12.57 radians per second.
    const qreal omega = 2 * M_PI / response;
    auto acceleration = [&](qreal x, qreal v) {
        return -omega * omega * (x - 1) - 2 * damping * omega * v;
    };
    std::vector<qreal> positions{0};
    qreal x = 0;
    qreal v = 0;
    for (int i = 0; i < steps; ++i) {
        const qreal k1x = v, k1v = acceleration(x, v);
        const qreal k2x = v + step / 2 * k1v,
                    k2v = acceleration(x + step / 2 * k1x, v + step / 2 * k1v);
        const qreal k3x = v + step / 2 * k2v,
                    k3v = acceleration(x + step / 2 * k2x, v + step / 2 * k2v);
        const qreal k4x = v + step * k3v, k4v = acceleration(x + step * k3x, v + step * k3v);
        // The two midpoint slopes count double, and the weights 1, 2, 2 and 1 add up to the 6
        // divided by.
        x += step / 6 * (k1x + 2 * k2x + 2 * k3x + k4x);
        v += step / 6 * (k1v + 2 * k2v + 2 * k3v + k4v);
        positions.push_back(x);
    }
    return positions;
}

TEST_P(SpringTest, FollowsTheEquationOfMotion) {
    const auto& c = GetParam();
    const Spring spring(c.response, c.damping);
    const qreal step = 0.0005;
    // 4000 steps of 0.0005 s cover 2 s, and the start makes 4001 positions. Every 20th is
    // compared, so the samples are 10 ms apart and positions[i] belongs to time i * step.
    const auto positions = integrate(c.response, c.damping, step, 4000);

    for (size_t i = 0; i < positions.size(); i += 20) {
        ASSERT_NEAR(spring.value(i * step), positions[i], 1e-6) << "at " << i * step << " s";
    }
}

TEST_P(SpringTest, StaysWithinToleranceOnceSettledAndLandsOnOne) {
    const auto& c = GetParam();
    const Spring spring(c.response, c.damping);
    const qreal settled = spring.settlingDuration().count() / 1000.0;

    EXPECT_GT(settled, 0.05);
    EXPECT_LT(settled, 5 * c.response);
    // Looks past the settling time for three more responses, since a bouncy spring could cross 1
    // at that moment and still swing out again.
    for (qreal t = settled; t < settled + 3 * c.response; t += 0.001) {
        ASSERT_NEAR(spring.value(t), 1, 0.001) << "at " << t << " s";
    }
    EXPECT_EQ(spring.valueAtFraction(0), 0);
    // Exact, although value() may still be up to 0.001 off when settled: an animation must not
    // stop short of its target.
    EXPECT_EQ(spring.valueAtFraction(1), 1);
    EXPECT_NEAR(spring.valueAtFraction(0.5), spring.value(settled / 2), 0.002);
}

INSTANTIATE_TEST_SUITE_P(Dampings, SpringTest,
                         ::testing::Values(SpringCase{"pageTransition", 0.45, 0.88},
                                           SpringCase{"bouncy", 0.5, 0.3},
                                           SpringCase{"critical", 0.3, 1.0},
                                           SpringCase{"overdamped", 0.4, 1.6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpringShapeTest, ThePageSpringBarelyOvershoots) {
    const Spring spring(0.45, 0.88);
    qreal peak = 0;
    for (qreal t = 0; t < 2; t += 0.001) {
        peak = std::max(peak, spring.value(t));
    }
    // Underdamped springs peak at 1 + exp(-pi * z / sqrt(1 - z * z)). For a damping of 0.88 that
    // is about 1.003, between the two bounds.
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.01);
    // Most of the way there within one response.
    EXPECT_GT(spring.value(0.45), 0.95);
}

}  // namespace
