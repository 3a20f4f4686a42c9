#pragma once

#include <QByteArray>
#include <optional>

// A capture's encoded bytes kept in a file of the program's own instead of in
// memory. The file goes when the last holder lets go of this object.
class EncodedBytesOnDisk {
public:
    virtual ~EncodedBytesOnDisk() = default;

    // The bytes exactly as they were kept; nothing when the file is gone or
    // is no longer the one written (changed, replaced, cut short). Safe on
    // any thread.
    virtual std::optional<QByteArray> read() const = 0;
};
