/*
 * Runs the real save, folder and text-field dialogs and answers them from a timer. Each test first
 * registers an answer with whenThePanelShows() or whenTheAlertShows(), then makes the call that
 * opens the dialog; the answer runs while that call is still in progress. It copies what it sees
 * into local variables and closes the dialog, and the expectations follow once the call has
 * returned. An answer serves one dialog, so a second run needs a second registration.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <type_traits>

#include "platform/linux/QtDialogs.h"

namespace {

// Runs `answer` on the dialog once it is up, the way the user would.
template <typename DialogType = QFileDialog>
void whenThePanelShows(std::type_identity_t<std::function<void(DialogType&)>> answer) {
    // Polling is needed because the dialog does not exist yet when the answer is registered. The
    // timer fires from the event loop that runs while the dialog is open.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<DialogType*>(widget); dialog && dialog->isVisible()) {
                // Stopped before answering, so an answer that lets events run cannot be called
                // twice. The timer's connection holds this very lambda, so it is deleted later and
                // not while the lambda is running.
                poll->stop();
                poll->deleteLater();
                answer(*dialog);
                return;
            }
        }
    });
    poll->start();
}

void whenTheAlertShows(std::function<void(QDialog&)> answer) {
    // QDialog is also the base of QFileDialog, so this matches whichever visible dialog comes
    // first.
    whenThePanelShows<QDialog>(std::move(answer));
}

const Dialogs::TextFieldAlert renameAlert{QStringLiteral("Rename Screenshot"),
                                          QStringLiteral("Enter a new filename."),
                                          QStringLiteral("Rename"),
                                          QStringLiteral("Cancel"),
                                          QStringLiteral("Clipwren 2025-03-03 at 14.05.09"),
                                          QSize(260, 24)};

const Dialogs::SavePanelRequest jpegRequest{QStringLiteral("Shot.jpg"),
                                            QStringLiteral("image/jpeg")};

TEST(QtDialogsTest, SavePanelIsSetUpForOneTypeAboveOtherWindows) {
    QtDialogs dialogs;
    QStringList seenFilters;
    QString seenSuffix;
    QString seenFolder;
    QStringList seenFiles;
    bool onTop = false;
    bool confirmsOverwrite = false;
    bool canCreateFolders = false;
    bool savesFiles = false;
    whenThePanelShows([&](QFileDialog& panel) {
        seenFilters = panel.mimeTypeFilters();
        seenSuffix = panel.defaultSuffix();
        seenFolder = panel.directory().absolutePath();
        seenFiles = panel.selectedFiles();
        onTop = panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Qt expresses this option and ReadOnly as negatives, so both are inverted to read as
        // abilities.
        confirmsOverwrite = !panel.testOption(QFileDialog::DontConfirmOverwrite);
        canCreateFolders = !panel.testOption(QFileDialog::ReadOnly);
        savesFiles = panel.acceptMode() == QFileDialog::AcceptSave;
        panel.reject();
    });

    EXPECT_FALSE(dialogs.runSavePanel(jpegRequest)) << "cancelled";

    EXPECT_EQ(seenFilters, QStringList{QStringLiteral("image/jpeg")});
    EXPECT_EQ(seenSuffix, QStringLiteral("jpg"));
    // The test HOME has no Pictures folder.
    EXPECT_EQ(seenFolder, QDir::homePath());
    // The suggested name comes back joined to the starting folder.
    EXPECT_EQ(seenFiles, QStringList{QDir::homePath() + QStringLiteral("/Shot.jpg")});
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(confirmsOverwrite);
    EXPECT_TRUE(canCreateFolders);
    EXPECT_TRUE(savesFiles);
}

TEST(QtDialogsTest, ConfirmedPathIsReturnedAndTheNextPanelStartsThere) {
    // Both runs share one object, which carries the chosen folder over. A fresh one starts in the
    // home or Pictures folder, as the neighbouring tests expect.
    QtDialogs dialogs;
    QTemporaryDir chosenFolder;
    const QString chosen = chosenFolder.filePath(QStringLiteral("Mine.jpg"));
    whenThePanelShows([&](QFileDialog& panel) {
        // Typed into the name field, as the user would.
        auto* nameField = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The field's object name belongs to Qt's own file dialog, so the lookup fails if a native
        // one is shown. The panel is rejected even then, since the test would otherwise hang in
        // the open dialog.
        if (nameField == nullptr) {
            ADD_FAILURE() << "the panel has no name field";
            panel.reject();
            return;
        }
        nameField->setText(chosen);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog&>(panel).accept();  // as the Save button does
    });

    // An empty result becomes an empty string, so a cancelled panel shows up as a failed
    // comparison.
    EXPECT_EQ(dialogs.runSavePanel(jpegRequest).value_or(QString()).toStdString(),
              chosen.toStdString());

    QString nextFolder;
    whenThePanelShows([&](QFileDialog& panel) {
        nextFolder = panel.directory().absolutePath();
        panel.reject();
    });
    dialogs.runSavePanel(jpegRequest);
    // For a saved file it is the containing folder that is remembered, not the file's path.
    EXPECT_EQ(nextFolder, chosenFolder.path());
}

TEST(QtDialogsTest, PicturesFolderIsTheFirstStart) {
    const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
    // The folder has to exist before the panel opens, since its presence decides where the panel
    // starts.
    ASSERT_TRUE(QDir().mkpath(pictures));
    QtDialogs dialogs;
    QString seenFolder;
    whenThePanelShows([&](QFileDialog& panel) {
        seenFolder = panel.directory().absolutePath();
        panel.reject();
    });

    dialogs.runSavePanel(jpegRequest);

    // Other tests here expect a home without this folder, so it is removed again. The whole folder
    // goes, which relies on HOME being one set up for the tests.
    QDir(pictures).removeRecursively();
    EXPECT_EQ(seenFolder, pictures);
}

// The flags ask for no files, but for folders and for the ability to create new ones.
const Dialogs::OpenPanelRequest folderRequest{false, true, true, QStringLiteral("Choose")};

TEST(QtDialogsTest, FolderPanelChoosesFoldersOnlyAboveOtherWindows) {
    QtDialogs dialogs;
    // Starts at a value other than the expected one, so an answer that never ran would fail the
    // test.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString acceptLabel;
    bool dirsOnly = false;
    bool canCreateFolders = false;
    bool onTop = false;
    whenThePanelShows([&](QFileDialog& panel) {
        mode = panel.fileMode();
        acceptLabel = panel.labelText(QFileDialog::Accept);
        dirsOnly = panel.testOption(QFileDialog::ShowDirsOnly);
        canCreateFolders = !panel.testOption(QFileDialog::ReadOnly);
        onTop = panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        panel.reject();
    });

    EXPECT_FALSE(dialogs.runOpenPanel(folderRequest)) << "cancelled";

    EXPECT_EQ(mode, QFileDialog::Directory);
    EXPECT_EQ(acceptLabel, QStringLiteral("Choose"));
    EXPECT_TRUE(dirsOnly);
    EXPECT_TRUE(canCreateFolders);
    EXPECT_TRUE(onTop);
}

TEST(QtDialogsTest, ConfirmedFolderIsReturnedAndTheNextPanelStartsThere) {
    QtDialogs dialogs;
    QTemporaryDir chosenFolder;
    whenThePanelShows([&](QFileDialog& panel) {
        auto* nameField = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (nameField == nullptr) {
            ADD_FAILURE() << "the panel has no name field";
            panel.reject();
            return;
        }
        // Here the typed path is itself the folder, and the next panel opens in it rather than in
        // its parent.
        nameField->setText(chosenFolder.path());
        static_cast<QDialog&>(panel).accept();  // as the Choose button does
    });

    EXPECT_EQ(dialogs.runOpenPanel(folderRequest).value_or(QString()), chosenFolder.path());

    QString nextFolder;
    whenThePanelShows([&](QFileDialog& panel) {
        nextFolder = panel.directory().absolutePath();
        panel.reject();
    });
    dialogs.runOpenPanel(folderRequest);
    EXPECT_EQ(nextFolder, chosenFolder.path());
}

TEST(QtDialogsTest, TextFieldAlertShowsItsTextsAndAPrefilledField) {
    QtDialogs dialogs;
    QStringList labels;
    QStringList buttonTitles;
    QString defaultButton;
    QString fieldText;
    QSize fieldSize;
    bool onTop = false;
    whenTheAlertShows([&](QDialog& alert) {
        for (const QLabel* label : alert.findChildren<QLabel*>()) {
            labels.append(label->text());
        }
        for (const QPushButton* button : alert.findChildren<QPushButton*>()) {
            buttonTitles.append(button->text());
            if (button->isDefault()) {
                defaultButton = button->text();
            }
        }
        if (const auto* field = alert.findChild<QLineEdit*>()) {
            fieldText = field->text();
            // Read while the alert is visible, once its layout has given the field its real size.
            fieldSize = field->size();
        }
        onTop = alert.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        alert.reject();
    });

    EXPECT_FALSE(dialogs.runTextFieldAlert(renameAlert)) << "cancelled";

    // Compares the whole list, so an extra label or a different order fails too. The inner
    // parentheses keep the commas from splitting the macro's arguments.
    EXPECT_EQ(labels, (QStringList{renameAlert.messageText, renameAlert.informativeText}));
    EXPECT_TRUE(buttonTitles.contains(QStringLiteral("Rename")));
    EXPECT_TRUE(buttonTitles.contains(QStringLiteral("Cancel")));
    EXPECT_EQ(defaultButton, QStringLiteral("Rename"));
    EXPECT_EQ(fieldText, renameAlert.fieldText);
    EXPECT_EQ(fieldSize, QSize(260, 24));
    EXPECT_TRUE(onTop);
}

TEST(QtDialogsTest, TextFieldAlertAnswersTheTextExactlyAsTypedWhenConfirmed) {
    QtDialogs dialogs;
    // Outer spaces, a parent path and a colon are all awkward in a filename. The dialog must hand
    // them back untouched, so any cleaning is left to its caller.
    const QString typed = QStringLiteral("  ../Holiday: day 1  ");
    whenTheAlertShows([&](QDialog& alert) {
        auto* field = alert.findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setText(typed);
        // Return in the field presses the default button.
        QTest::keyClick(field, Qt::Key_Return);
    });

    EXPECT_EQ(dialogs.runTextFieldAlert(renameAlert).value_or(QString()), typed);
}

TEST(QtDialogsTest, TextFieldAlertCancelButtonAnswersNothing) {
    QtDialogs dialogs;
    whenTheAlertShows([&](QDialog& alert) {
        for (QPushButton* button : alert.findChildren<QPushButton*>()) {
            // Found by its text, so the order of the buttons does not matter. This takes the
            // button's own route to a cancel, where the test of the alert's texts calls reject()
            // directly.
            if (button->text() == QStringLiteral("Cancel")) {
                button->click();
            }
        }
    });

    EXPECT_FALSE(dialogs.runTextFieldAlert(renameAlert));
}

}  // namespace
