#include "platform/linux/QtDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The suffix the panel adds when the user types a name without one: the
// suggested name's own, else the file type's usual one.
QString defaultSuffixFor(const Dialogs::SavePanelRequest& request) {
    const QString suggested = QFileInfo(request.suggestedFileName).suffix();
    if (!suggested.isEmpty()) {
        return suggested;
    }
    return QMimeDatabase().mimeTypeForName(request.mimeType).preferredSuffix();
}

// Runs the file dialog; the one path the user confirmed, or nothing.
std::optional<QString> runForOnePath(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        return std::nullopt;
    }
    return chosen.first();
}

}  // namespace

std::optional<QString> QtDialogs::runSavePanel(const SavePanelRequest& request) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setMimeTypeFilters({request.mimeType});
    dialog.setDefaultSuffix(defaultSuffixFor(request));
    dialog.setDirectory(startingFolder());
    dialog.selectFile(request.suggestedFileName);
    // Replacing an existing file is confirmed by the panel (Qt's default), and
    // the panel may create folders (it is not read-only).
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Captures are saved from floating panels: the dialog must not open behind them.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    const std::optional<QString> chosen = runForOnePath(dialog);
    if (!chosen) {
        return std::nullopt;
    }
    lastChosenFolder_ = QFileInfo(*chosen).absolutePath();
    return chosen;
}

std::optional<QString> QtDialogs::runOpenPanel(const OpenPanelRequest& request) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A Qt file dialog picks either files or folders: files win when both are
    // allowed, since a folder can still be opened to reach them.
    const bool choosesFolders = request.canChooseDirectories && !request.canChooseFiles;
    dialog.setFileMode(choosesFolders ? QFileDialog::Directory : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ShowDirsOnly, choosesFolders);
    dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    if (!request.prompt.isEmpty()) {
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    }
    dialog.setDirectory(startingFolder());
    // Folders are chosen from the settings and onboarding windows, which may
    // float above others: the dialog must not open behind them.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    const std::optional<QString> chosen = runForOnePath(dialog);
    if (!chosen) {
        return std::nullopt;
    }
    const QFileInfo info(*chosen);
    lastChosenFolder_ = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return info.absoluteFilePath();
}

std::optional<QString> QtDialogs::runTextFieldAlert(const TextFieldAlert& alert) {
    // No parent: the window that asked may be taken down while the alert is up.
    QDialog dialog;
    dialog.setWindowTitle(alert.messageText);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* message = new QLabel(alert.messageText, &dialog);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto* informative = new QLabel(alert.informativeText, &dialog);
    informative->setWordWrap(true);

    auto* field = new QLineEdit(alert.fieldText, &dialog);
    field->setObjectName(QStringLiteral("alertTextField"));
    field->setFixedSize(alert.fieldSize);
    field->selectAll();

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* confirm =
        buttons->addButton(alert.confirmButtonTitle, QDialogButtonBox::AcceptRole);
    buttons->addButton(alert.cancelButtonTitle, QDialogButtonBox::RejectRole);
    confirm->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(field);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The program has no window of its own in front: the alert must take the
    // focus so the user can type at once.
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return field->text();
}

std::optional<int> QtDialogs::runQuestion(const Question& question) {
    // No parent, as for the alert: the window that asked may go meanwhile.
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(question.messageText);
    box.setText(question.messageText);
    box.setInformativeText(question.informativeText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QList<QAbstractButton*> buttons;
    for (const QString& answer : question.answers) {
        // Each answer is an action of its own; the box orders them by role,
        // so they keep the order they were given in.
        buttons.append(box.addButton(answer, QMessageBox::ActionRole));
    }
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    }
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    const qsizetype chosen = buttons.indexOf(box.clickedButton());
    if (chosen < 0) {
        return std::nullopt;
    }
    return static_cast<int>(chosen);
}

QString QtDialogs::startingFolder() const {
    if (lastChosenFolder_ && QFileInfo(*lastChosenFolder_).isDir()) {
        return *lastChosenFolder_;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) {
        return pictures;
    }
    return QDir::homePath();
}
