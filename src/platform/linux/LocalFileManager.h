#pragma once

#include "platform/FileManager.h"

// Placeholder while the real implementation is written.
class LocalFileManager final : public FileManager {
public:
    std::optional<QString> desktopDirectory() const override { return std::nullopt; }
    bool exists(const QString&) const override { return false; }
    bool createDirectory(const QString&) override { return false; }
    Outcome writeNewFile(const QString&, const QByteArray&) override { return Outcome::failed; }
    bool writeReplacing(const QString&, const QByteArray&) override { return false; }
    Outcome moveWithoutReplacing(const QString&, const QString&) override {
        return Outcome::failed;
    }
    bool remove(const QString&) override { return false; }
    int maximumFileNameLength(const QString&) const override { return 255; }
};
