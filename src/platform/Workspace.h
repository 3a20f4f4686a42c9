#pragma once

#include <QString>

// The desktop around the program: its file manager and image viewer.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Shows the file selected in a file-manager window; when no file manager
    // can select files, opens the folder that holds it.
    virtual void activateFileViewerSelecting(const QString& filePath) = 0;

    // Hands the file to the desktop's default image viewer; whether the viewer
    // managed to open it is not observed.
    virtual void openInImageViewer(const QString& filePath) = 0;
};
