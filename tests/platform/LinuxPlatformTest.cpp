#include <gtest/gtest.h>

#include <QFile>

#include "QtPrinters.h"
#include "platform/Preferences.h"
#include "platform/ProcessEnvironment.h"
#include "platform/ReopenChannel.h"
#include "platform/TemporaryDirectory.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

// The assembled platform against this test process's private HOME and XDG folders.
TEST(LinuxPlatformTest, WiresTheRealFacilitiesToTheUsersFolders) {
    LinuxPlatform linuxPlatform;
    Platform platform = linuxPlatform.platform();

    platform.preferences.setText(QStringLiteral("imageFormat"), QStringLiteral("JPG"));
    EXPECT_TRUE(
        QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/clipwren/clipwren.conf"_qs));

    EXPECT_EQ(platform.temporaryDirectory.path(),
              qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/clipwren"_qs);
    EXPECT_TRUE(platform.environment.contains(QStringLiteral("HOME")));
}

TEST(LinuxPlatformTest, RunningInstanceRemovesLeftoverCapturesOfACrashedRun) {
    LinuxPlatform linuxPlatform;
    const auto directory = linuxPlatform.platform().temporaryDirectory.path();
    ASSERT_TRUE(directory.has_value());
    const QString leftover = *directory + u"/Clipwren-6F1C2B1E-0000-4000-8000-000000000000.png"_qs;
    QFile file(leftover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ASSERT_EQ(linuxPlatform.reopenChannel().claimOrForward("reopen"), ReopenChannel::Role::primary);
    linuxPlatform.removeLeftoverCaptureFiles();

    EXPECT_FALSE(QFile::exists(leftover));
}

}  // namespace
