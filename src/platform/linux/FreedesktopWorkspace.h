#pragma once

#include "platform/Workspace.h"

// Placeholder while the real implementation is written.
class FreedesktopWorkspace final : public Workspace {
public:
    void activateFileViewerSelecting(const QString&) override {}
};
