#pragma once

#include <QString>
#include <optional>

#include "platform/Dialogs.h"

// The program's questions as Qt dialogs. It remembers the folder the user
// last saved into or chose during this run, so the next panel starts there.
class QtDialogs final : public Dialogs {
public:
    std::optional<QString> runSavePanel(const SavePanelRequest& request) override;
    std::optional<QString> runOpenPanel(const OpenPanelRequest& request) override;
    std::optional<QString> runTextFieldAlert(const TextFieldAlert& alert) override;
    std::optional<int> runQuestion(const Question& question) override;

private:
    QString startingFolder() const;

    std::optional<QString> lastChosenFolder_;
};
