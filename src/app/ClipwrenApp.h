#pragma once

// The process: makes the application object, becomes the running instance (or
// hands a reopen request to the one that runs and leaves), starts the
// composition root and runs the event loop.
class ClipwrenApp {
public:
    static int run(int argc, char** argv);
};
