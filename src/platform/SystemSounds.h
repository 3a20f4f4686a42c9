#pragma once

#include <QString>

// Named system sounds. Playing never waits: with no sound of that name or no
// way to play it, nothing is heard.
class SystemSounds {
public:
    virtual ~SystemSounds() = default;

    virtual void play(const QString& name) = 0;
};
