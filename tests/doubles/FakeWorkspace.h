#pragma once

#include <QStringList>

#include "platform/Workspace.h"

// Records the files the program asked the file manager to show.
class FakeWorkspace : public Workspace {
public:
    void activateFileViewerSelecting(const QString& filePath) override {
        revealedFiles.append(filePath);
    }

    QStringList revealedFiles;
};
