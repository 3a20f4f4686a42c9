// Entry point of the Wayland end-to-end tests. Everything the tests make lies
// under one temporary directory that goes away with the run. sway runs as a
// user of its own and must pass through that directory to its runtime folder,
// so others may enter it (not list it); the test homes inside stay private.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ClipwrenWaylandTest.h"

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/clipwren-wayland-e2e-XXXXXX"));
    if (!root.isValid() ||
        !QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                QFileDevice::ExeOther)) {
        return 2;
    }
    qputenv("TMPDIR", root.path().toUtf8());
    qunsetenv("XCTestConfigurationFilePath");

    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    ClipwrenWaylandTest::stopDesktop();
    return status;
}
