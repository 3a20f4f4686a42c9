#pragma once

#include <QList>
#include <functional>
#include <optional>

#include "platform/Dialogs.h"

// Answers the dialogs with what the test set, and records what was asked.
class FakeDialogs : public Dialogs {
public:
    std::optional<QString> runSavePanel(const SavePanelRequest& request) override {
        savePanelRequests.append(request);
        if (onSavePanel) {
            onSavePanel();
        }
        return savePanelAnswer;
    }

    std::optional<QString> runOpenPanel(const OpenPanelRequest& request) override {
        openPanelRequests.append(request);
        if (onOpenPanel) {
            onOpenPanel();
        }
        return openPanelAnswer;
    }

    std::optional<QString> runTextFieldAlert(const TextFieldAlert& alert) override {
        textFieldAlerts.append(alert);
        if (onTextFieldAlert) {
            onTextFieldAlert();
        }
        return textFieldAlertAnswer;
    }

    std::optional<int> runQuestion(const Question& question) override {
        questions.append(question);
        return questionAnswers.isEmpty() ? std::nullopt : questionAnswers.takeFirst();
    }

    // Nothing: the user cancelled.
    std::optional<QString> savePanelAnswer;
    std::optional<QString> openPanelAnswer;
    std::optional<QString> textFieldAlertAnswer;
    // Run while the panel or the alert is up, as events would during its modal loop.
    std::function<void()> onSavePanel;
    std::function<void()> onOpenPanel;
    std::function<void()> onTextFieldAlert;
    QList<TextFieldAlert> textFieldAlerts;
    QList<SavePanelRequest> savePanelRequests;
    QList<OpenPanelRequest> openPanelRequests;
    // The answers to the next questions, in turn; nothing once they run out.
    QList<std::optional<int>> questionAnswers;
    QList<Question> questions;
};
