#pragma once

#include <QString>
#include <mutex>
#include <optional>

#include "platform/CaptureBytesStore.h"

// Recent captures' bytes in $XDG_CACHE_HOME/clipwren/recent (else
// ~/.cache/clipwren/recent): on disk rather than in a memory-backed runtime
// folder, since the point is to give the memory back. The folder is ours
// alone (mode 0700, not a symlink), each file mode 0600.
class CacheCaptureBytesStore final : public CaptureBytesStore {
public:
    std::shared_ptr<const EncodedBytesOnDisk> keep(const QByteArray& bytes) override;

    // Removes what an earlier run left. Only the running instance may call
    // this: another one's captures may be kept there.
    void removeLeftovers();

    // The folder, made when missing; nothing when it cannot be had safely.
    std::optional<QString> folder();

private:
    std::mutex mutex_;
};
