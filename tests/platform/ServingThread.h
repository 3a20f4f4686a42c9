#pragma once

#include <QThread>

// A thread for D-Bus objects that answer calls made with a blocking wait on
// the test's own thread; it is ended however the test ends.
class ServingThread : public QThread {
public:
    ~ServingThread() override {
        quit();
        wait();
    }
};
