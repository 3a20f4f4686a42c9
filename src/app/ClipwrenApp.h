#pragma once

#include <QByteArray>

class AppDelegate;

// The process: reads the command line, makes the application object, becomes
// the running instance (or hands its request to the one that runs and leaves),
// starts the composition root and runs the event loop.
class ClipwrenApp {
public:
    static int run(int argc, char** argv);
    // A message a later launch sent over the reopen channel.
    static void handleMessage(AppDelegate& delegate, const QByteArray& message);
};
