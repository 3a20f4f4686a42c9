#pragma once

#include <QDir>
#include <QTemporaryDir>

#include "platform/TemporaryDirectory.h"

// A real, empty directory for the test's lifetime, or none when `available` is off.
class FakeTemporaryDirectory : public TemporaryDirectory {
public:
    std::optional<QString> path() override {
        if (!available || !directory.isValid()) {
            return std::nullopt;
        }
        return directory.path();
    }
    QStringList files() const {
        return QDir(directory.path()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir directory;
    bool available = true;
};
