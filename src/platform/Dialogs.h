#pragma once

#include <QString>
#include <optional>

// The modal dialogs the program asks the user questions with, so that tests
// can answer them.
class Dialogs {
public:
    struct SavePanelRequest {
        // The file name the panel starts with, extension included.
        QString suggestedFileName;
        // The one file type the panel allows ("image/png" or "image/jpeg").
        QString mimeType;
    };

    virtual ~Dialogs() = default;

    // Runs the save panel above other windows; the path the user confirmed
    // (after agreeing to replace an existing file there), or nothing.
    virtual std::optional<QString> runSavePanel(const SavePanelRequest& request) = 0;
};
