#pragma once

#include <QByteArray>
#include <QString>
#include <mutex>

#include "platform/TemporaryDirectory.h"

// Our private directory for capture and preview files: $XDG_RUNTIME_DIR/clipwren,
// else $TMPDIR/clipwren-<uid>-XXXXXX with a random suffix, because anyone can
// create a name we could predict in a shared temporary folder before we do. It is
// only used when it is a real directory owned by us with mode 0700, so nobody
// else can read, plant or swap files in it. Every instance of the same user must
// arrive at the same directory: the reopen channel meets there.
class PrivateTemporaryDirectory final : public TemporaryDirectory {
public:
    std::optional<QString> path() override;

    // Removes capture files left behind by an earlier run that crashed, and the
    // earlier run's preview files. Only the running instance may call this:
    // another one's captures may be in flight.
    void removeLeftoverCaptures();

private:
    std::optional<QString> sharedTemporaryDirectory();

    // The last directory found in the shared temporary folder; checked again
    // before each use, since a cleaner may remove it.
    std::mutex sharedChoiceMutex_;
    QString sharedBase_;
    QByteArray sharedName_;
};
