#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

#include "platform/SystemSounds.h"

class QThreadPool;

// System sounds through libcanberra and the freedesktop sound theme. Every
// request runs on one worker thread, so a slow or missing sound server never
// holds up the program, and quitting waits for it only a short while. It owns
// the worker and the player (by default a libcanberra context opened on first use).
class CanberraSystemSounds final : public SystemSounds {
public:
    // Plays one freedesktop sound event. Runs on the worker thread; it may block.
    using Player = std::function<void(const QByteArray& eventId)>;

    static constexpr std::chrono::milliseconds defaultShutdownWait{1000};

    // An empty player plays through libcanberra. Destruction waits at most
    // shutdownWait for the requests in hand; a player stuck past that is left behind.
    explicit CanberraSystemSounds(Player player = {},
                                  std::chrono::milliseconds shutdownWait = defaultShutdownWait);
    ~CanberraSystemSounds() override;
    CanberraSystemSounds(const CanberraSystemSounds&) = delete;
    CanberraSystemSounds& operator=(const CanberraSystemSounds&) = delete;

    // The freedesktop event id for a sound name; empty when there is none.
    static QString eventId(const QString& name);

    void play(const QString& name) override;

private:
    Player player_;
    std::chrono::milliseconds shutdownWait_;
    // Owned, but not deleted while a request is stuck in it: its destructor
    // would wait for that request without end.
    QThreadPool* worker_;
};
