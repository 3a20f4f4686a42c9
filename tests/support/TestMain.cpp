// Test entry point: gives the process a private HOME and XDG directories, so no
// test touches the user's settings, Desktop or clipboard, then starts Qt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

void isolateHome(const QString& root) {
    const auto use = [&root](const char* variable, const QString& relative) {
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, path.toUtf8());
    };
    use("HOME", QStringLiteral("home"));
    use("XDG_CONFIG_HOME", QStringLiteral("home/.config"));
    use("XDG_DATA_HOME", QStringLiteral("home/.local/share"));
    use("XDG_CACHE_HOME", QStringLiteral("home/.cache"));
    use("XDG_RUNTIME_DIR", QStringLiteral("runtime"));
    use("TMPDIR", QStringLiteral("tmp"));
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    if (!root.isValid()) {
        return 2;
    }
    isolateHome(root.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qunsetenv("XCTestConfigurationFilePath");

    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
