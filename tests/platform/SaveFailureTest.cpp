#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <optional>

#include "FileSystemLimits.h"
#include "QtPrinters.h"
#include "doubles/FakePlatform.h"
#include "platform/linux/LocalFileManager.h"
#include "services/ClipboardService.h"
#include "services/RecentCapturesManager.h"
#include "services/SaveService.h"
#include "services/SettingsStore.h"
#include "support/CollectedWarnings.h"

namespace {

QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A picture large enough to fill a small disk, and one that does not compress away.
CapturedImagePointer noisyPicture() {
    QImage image(512, 512, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = seed;
        }
    }
    return CapturedImage::fromImage(image);
}

// The capture pipeline writing through the real file system into a chosen
// folder, with doubles for everything else.
struct RealFolderPipeline {
    // The folder is chosen in this session, or was chosen in an earlier one
    // (stored in the preferences the settings load at start).
    enum class Chosen { now, beforeStart };

    explicit RealFolderPipeline(const QString& folder, Chosen chosen = Chosen::now)
        : chosenBeforeStart(storeBeforeStart(folder, chosen)) {
        settings.setHasCompletedOnboarding(true);
        if (!chosenBeforeStart) {
            settings.setSaveFolderURL(QUrl::fromLocalFile(folder));
        }
    }

    bool storeBeforeStart(const QString& folder, Chosen chosen) {
        if (chosen == Chosen::beforeStart) {
            fakes.preferences.values[SettingsStore::Keys::saveFolder] =
                QByteArray("bookmark:") + folder.toUtf8();
        }
        return chosen == Chosen::beforeStart;
    }

    FakePlatform fakes;
    bool chosenBeforeStart;
    LocalFileManager fileManager;
    SettingsStore settings{fakes.preferences, fakes.folderBookmarks, fakes.loginItems, fakes.clock};
    ClipboardService clipboardService;
    SaveService saveService{settings, fileManager, fakes.dialogs};
    RecentCapturesManager recentCaptures{fakes.scheduler, fakes.workspace};
    CaptureService service{
        settings, CaptureService::Outputs{clipboardService, saveService, recentCaptures},
        CaptureService::Facilities{fakes.captureTool, fakes.screenCaptureAccess, fakes.keyMonitors,
                                   fakes.screens, fakes.panelWindowHints, fakes.environment,
                                   fakes.temporaryDirectory, fakes.scheduler, fakes.folderBookmarks,
                                   fakes.systemSounds, fakes.clock, fakes.dialogs, fakes.workspace,
                                   fileManager, fakes.notifications}};
};

TEST(SaveFailureTest, WhatTheFileSystemRefusesIsToldWithItsReasonAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        // Makes the folder refuse; returns false when this machine cannot.
        std::function<bool(const QString& folder)> arrange;
        int error;
        // Runs around the capture, for refusals that last only while it runs.
        std::function<void(const std::function<void()>&)> around;
    };
    std::optional<ScopedTmpfs> mount;
    const auto plain = [](const std::function<void()>& capture) { capture(); };
    const Case cases[] = {
        {"file size limit", [](const QString&) { return true; }, EFBIG,
         [](const std::function<void()>& capture) {
             FileSizeLimit limit(16 * 1024);
             capture();
         }},
        {"full disk",
         [&mount](const QString& folder) {
             mount.emplace(folder, "size=64k");
             return mount->mounted();
         },
         ENOSPC, plain},
        {"read-only file system",
         [&mount](const QString& folder) {
             mount.emplace(folder, "size=64k", MS_RDONLY);
             return mount->mounted();
         },
         EROFS, plain},
        {"read-only folder",
         [](const QString& folder) {
             return ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
         },
         EACCES,
         [](const std::function<void()>& capture) {
             WithoutAccessOverride asAUser;
             capture();
         }},
        {"folder removed mid-session",
         [](const QString& folder) { return QDir(folder).removeRecursively(); }, ENOENT, plain},
    };
    for (const Case& c : cases) {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Shots"));
        ASSERT_TRUE(QDir().mkpath(folder));
        RealFolderPipeline pipeline(folder);
        // The session has saved there before.
        pipeline.service.handleCapturedImage(
            CapturedImage::fromImage(QImage(4, 4, QImage::Format_RGB32)));
        ASSERT_TRUE(pipeline.service.currentResult()->savedURL().has_value()) << c.name;
        ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder)) << c.name;
        if (!c.arrange(folder)) {
            mount.reset();
            std::cout << "[ SKIPPED  ] " << c.name << ": needs privileges this test lacks\n";
            continue;
        }
        CollectedWarnings log;

        c.around([&] { pipeline.service.handleCapturedImage(noisyPicture()); });
        pipeline.fakes.scheduler.runPending();

        const QString reason = QString::fromLocal8Bit(::strerror(c.error));
        EXPECT_FALSE(pipeline.service.currentResult()->savedURL().has_value()) << c.name;
        EXPECT_EQ(log.lines(),
                  QStringList{QStringLiteral("Clipwren: the screenshot was not saved in %1: %2")
                                  .arg(folder, reason)})
            << c.name;
        ASSERT_EQ(pipeline.fakes.notifications.notices.size(), 1) << c.name;
        EXPECT_EQ(pipeline.fakes.notifications.notices.first().body,
                  QStringLiteral("It could not be written to %1: %2. It is on the clipboard.")
                      .arg(folder, reason))
            << c.name;
        EXPECT_TRUE(everythingIn(folder).isEmpty())
            << c.name << ": " << everythingIn(folder).join(", ").toStdString();
        mount.reset();
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
}

// An unplugged drive at start is treated as one unplugged during the
// session: the save fails and is told, nothing goes elsewhere, and the folder
// stays chosen for when the drive is back.
TEST(SaveFailureTest, AChosenFolderMissingAtStartFailsTheSaveAndStaysChosen) {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Stick/Shots"));
    RealFolderPipeline pipeline(folder, RealFolderPipeline::Chosen::beforeStart);
    CollectedWarnings log;

    pipeline.service.handleCapturedImage(noisyPicture());
    pipeline.fakes.scheduler.runPending();

    const QString reason = QString::fromLocal8Bit(::strerror(ENOENT));
    EXPECT_FALSE(pipeline.service.currentResult()->savedURL().has_value());
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Clipwren: the screenshot was not saved in "
                                                      "%1: %2")
                                           .arg(folder, reason)});
    ASSERT_EQ(pipeline.fakes.notifications.notices.size(), 1);
    EXPECT_EQ(pipeline.fakes.notifications.notices.first().actionLabel, QStringLiteral("Save As…"));
    EXPECT_TRUE(everythingIn(root.path()).isEmpty()) << "nothing was made in its place";

    // The drive is back: the same session saves there again.
    ASSERT_TRUE(QDir().mkpath(folder));
    pipeline.service.handleCapturedImage(noisyPicture());
    pipeline.fakes.scheduler.runPending();
    ASSERT_TRUE(pipeline.service.currentResult()->savedURL().has_value());
    EXPECT_EQ(QFileInfo(pipeline.service.currentResult()->savedURL()->toLocalFile()).path(),
              folder);
}

}  // namespace
