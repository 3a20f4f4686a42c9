#pragma once

#include <QList>
#include <optional>

#include "platform/Dialogs.h"

// Answers the dialogs with what the test set, and records what was asked.
class FakeDialogs : public Dialogs {
public:
    std::optional<QString> runSavePanel(const SavePanelRequest& request) override {
        savePanelRequests.append(request);
        return savePanelAnswer;
    }

    // Nothing: the user cancelled.
    std::optional<QString> savePanelAnswer;
    QList<SavePanelRequest> savePanelRequests;
};
