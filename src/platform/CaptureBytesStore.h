#pragma once

#include <QByteArray>
#include <memory>

class EncodedBytesOnDisk;

// Keeps the encoded bytes of recent captures in private files, so the list of
// recent captures does not hold a full encoded copy of each in memory.
class CaptureBytesStore {
public:
    virtual ~CaptureBytesStore() = default;

    // Writes the bytes to a new private file; nothing when that failed, and
    // then no file is left. Safe on any thread.
    virtual std::shared_ptr<const EncodedBytesOnDisk> keep(const QByteArray& bytes) = 0;
};
