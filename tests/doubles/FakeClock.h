/*
 * Gives a time that stands still until a test changes it.
 */
#pragma once

#include "platform/Clock.h"

class FakeClock : public Clock {
public:
    QDateTime now() const override { return current; }

    QDateTime current{QDate(2025, 3, 3), QTime(14, 5, 9)};
};
