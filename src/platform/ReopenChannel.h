#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>

// Connects a second launch of the program with the one already running: the
// second launch hands over one short message (a line of text) and leaves. What
// the messages mean is the program's business; the channel only carries them.
class ReopenChannel {
public:
    enum class Role {
        primary,     // this process is the running instance and listens for messages
        forwarded,   // another instance runs and has been sent the message
        unavailable  // neither: run on without the channel
    };

    // A message is at most this many bytes, without line breaks: room for a
    // path of the longest length the system allows, percent-encoded.
    static constexpr qsizetype maxMessageLength = 16 * 1024;

    virtual ~ReopenChannel() = default;

    // Becomes the running instance, or sends `message` to the one that runs.
    // A message that is empty, too long or holds a line break is not sent (unavailable).
    virtual Role claimOrForward(const QByteArray& message) = 0;
    // Called on the main thread, in arrival order, for every message a later
    // launch sends; messages that arrive before a handler is set are kept.
    virtual void setMessageHandler(std::function<void(const QByteArray& message)> handler) = 0;
};
