#pragma once

#include <QStringList>
#include <functional>

#include "platform/SystemSounds.h"

// Records the sounds played, and can run a probe as each one plays.
class FakeSystemSounds : public SystemSounds {
public:
    void play(const QString& name) override {
        if (onPlay) {
            onPlay(name);
        }
        played.append(name);
    }

    QStringList played;
    std::function<void(const QString&)> onPlay;
};
