// Entry point of the end-to-end tests. The tests start the real program in homes
// of their own; this keeps everything they make under one temporary directory
// that goes away with the run, and keeps the user's environment out.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/clipwren-e2e-XXXXXX"));
    if (!root.isValid()) {
        return 2;
    }
    qputenv("TMPDIR", root.path().toUtf8());
    qunsetenv("XCTestConfigurationFilePath");

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
