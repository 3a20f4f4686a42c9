#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "platform/linux/QtDialogs.h"

namespace {

// Runs `answer` on the save panel once it is up, the way the user would.
void whenThePanelShows(std::function<void(QFileDialog&)> answer) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                answer(*dialog);
                return;
            }
        }
    });
    poll->start();
}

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
    EXPECT_EQ(seenFiles, QStringList{QDir::homePath() + QStringLiteral("/Shot.jpg")});
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(confirmsOverwrite);
    EXPECT_TRUE(canCreateFolders);
    EXPECT_TRUE(savesFiles);
}

TEST(QtDialogsTest, ConfirmedPathIsReturnedAndTheNextPanelStartsThere) {
    QtDialogs dialogs;
    QTemporaryDir chosenFolder;
    const QString chosen = chosenFolder.filePath(QStringLiteral("Mine.jpg"));
    whenThePanelShows([&](QFileDialog& panel) {
        // Typed into the name field, as the user would.
        auto* nameField = panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (nameField == nullptr) {
            ADD_FAILURE() << "the panel has no name field";
            panel.reject();
            return;
        }
        nameField->setText(chosen);
        static_cast<QDialog&>(panel).accept();  // as the Save button does
    });

    EXPECT_EQ(dialogs.runSavePanel(jpegRequest).value_or(QString()).toStdString(),
              chosen.toStdString());

    QString nextFolder;
    whenThePanelShows([&](QFileDialog& panel) {
        nextFolder = panel.directory().absolutePath();
        panel.reject();
    });
    dialogs.runSavePanel(jpegRequest);
    EXPECT_EQ(nextFolder, chosenFolder.path());
}

TEST(QtDialogsTest, PicturesFolderIsTheFirstStart) {
    const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
    ASSERT_TRUE(QDir().mkpath(pictures));
    QtDialogs dialogs;
    QString seenFolder;
    whenThePanelShows([&](QFileDialog& panel) {
        seenFolder = panel.directory().absolutePath();
        panel.reject();
    });

    dialogs.runSavePanel(jpegRequest);

    QDir(pictures).removeRecursively();
    EXPECT_EQ(seenFolder, pictures);
}

}  // namespace
