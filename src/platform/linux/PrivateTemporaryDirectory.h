#pragma once

#include "platform/TemporaryDirectory.h"

// Our private directory for capture and preview files: $XDG_RUNTIME_DIR/clipwren,
// else $TMPDIR/clipwren-<uid>. It is only used when it is a real directory owned
// by us with mode 0700, so nobody else can read, plant or swap files in it.
class PrivateTemporaryDirectory final : public TemporaryDirectory {
public:
    std::optional<QString> path() override;

    // Removes capture files left behind by an earlier run that crashed, and the
    // earlier run's preview files. Only the running instance may call this:
    // another one's captures may be in flight.
    void removeLeftoverCaptures();
};
