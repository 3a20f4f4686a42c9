/*
 * Reads local time afresh on each call, so values can step backwards.
 */
#include "platform/linux/SystemClock.h"

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}
