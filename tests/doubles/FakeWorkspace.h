#pragma once

#include <QStringList>

#include "platform/Workspace.h"

// Records the files the program asked the file manager and the image viewer to show.
class FakeWorkspace : public Workspace {
public:
    void activateFileViewerSelecting(const QString& filePath) override {
        revealedFiles.append(filePath);
    }

    void openInImageViewer(const QString& filePath) override { openedFiles.append(filePath); }

    QStringList revealedFiles;
    QStringList openedFiles;
};
