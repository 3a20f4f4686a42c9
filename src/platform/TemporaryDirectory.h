#pragma once

#include <QString>
#include <optional>

// The program's private temporary directory (owned by the user, mode 0700).
// Capture files and preview files live only here.
class TemporaryDirectory {
public:
    // The folder inside it for the files handed to the image viewer; each
    // stays while its capture is a recent one, and what is left is cleared at
    // the next start.
    static inline const QString previewFolderName = QStringLiteral("previews");

    virtual ~TemporaryDirectory() = default;

    // Creates the directory on first use; nothing when no safe directory can be had.
    virtual std::optional<QString> path() = 0;
};
