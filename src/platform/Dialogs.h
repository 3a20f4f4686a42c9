#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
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

    // What the open panel lets the user pick, and the label of its confirm
    // button (the toolkit's own when empty).
    struct OpenPanelRequest {
        bool canChooseFiles = true;
        bool canChooseDirectories = false;
        bool canCreateDirectories = false;
        QString prompt;
    };

    // A question answered with one line of text: a message, an explanation,
    // a text field and two buttons, the first of them the default.
    struct TextFieldAlert {
        QString messageText;
        QString informativeText;
        QString confirmButtonTitle;
        QString cancelButtonTitle;
        QString fieldText;
        QSize fieldSize;
    };

    // A question with up to three answers; the first is the default.
    struct Question {
        QString messageText;
        QString informativeText;
        QStringList answers;
    };

    virtual ~Dialogs() = default;

    // Runs the save panel above other windows; the path the user confirmed
    // (after agreeing to replace an existing file there), or nothing.
    virtual std::optional<QString> runSavePanel(const SavePanelRequest& request) = 0;

    // Runs the open panel modally above other windows; the absolute path of
    // the file or folder the user confirmed, or nothing.
    virtual std::optional<QString> runOpenPanel(const OpenPanelRequest& request) = 0;

    // Runs the alert modally above other windows; the field's text exactly as
    // typed when the user confirms, nothing when the user cancels.
    virtual std::optional<QString> runTextFieldAlert(const TextFieldAlert& alert) = 0;

    // Asks the question modally above other windows; the index of the answer
    // chosen, nothing when the dialog was closed without one (Escape).
    virtual std::optional<int> runQuestion(const Question& question) = 0;
};
