#pragma once

#include <QHash>
#include <QString>
#include <QThreadPool>

#include "platform/SystemSounds.h"

struct ca_context;

// System sounds through libcanberra and the freedesktop sound theme. The
// context is opened on first use and every request runs on one worker
// thread, so a slow or missing sound server never holds up the program.
class CanberraSystemSounds final : public SystemSounds {
public:
    CanberraSystemSounds();
    ~CanberraSystemSounds() override;
    CanberraSystemSounds(const CanberraSystemSounds&) = delete;
    CanberraSystemSounds& operator=(const CanberraSystemSounds&) = delete;

    // The freedesktop event id for a sound name; empty when there is none.
    static QString eventId(const QString& name);

    void play(const QString& name) override;

private:
    // Only touched on the worker thread.
    ca_context* context_ = nullptr;
    bool contextFailed_ = false;
    QThreadPool worker_;
};
