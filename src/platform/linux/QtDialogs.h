#pragma once

#include "platform/Dialogs.h"

// Placeholder while the real implementation is written.
class QtDialogs final : public Dialogs {
public:
    std::optional<QString> runSavePanel(const SavePanelRequest&) override { return std::nullopt; }
};
