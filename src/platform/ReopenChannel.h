#pragma once

#include <functional>

// Connects a second launch of the program with the one already running.
class ReopenChannel {
public:
    enum class Role {
        primary,     // this process is the running instance and listens for requests
        forwarded,   // another instance runs and has been sent a reopen request
        unavailable  // neither: run on without the channel
    };

    virtual ~ReopenChannel() = default;

    virtual Role claimOrForward() = 0;
    // Called on the main thread for every reopen request that arrives.
    virtual void setReopenHandler(std::function<void()> handler) = 0;
};
