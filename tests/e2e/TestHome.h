#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <utility>

// A throw-away home for one end-to-end test: HOME and the XDG directories
// (the runtime directory private, mode 0700), a bin directory that goes first
// on PATH and holds the app as installed, and a log directory. Nothing of the
// real user's account is touched.
class TestHome {
public:
    TestHome();

    bool isValid() const { return valid_; }
    QString root() const { return root_.path(); }
    QString home() const;
    QString configDirectory() const;
    QString dataDirectory() const;
    QString runtimeDirectory() const;
    QString tempDirectory() const;
    QString binDirectory() const;
    QString logDirectory() const;
    // Where installApp() puts the app: the capture tool beside it is the one it runs.
    QString installedApp() const;
    // Puts the built binary into the bin directory (a hard link, else a copy:
    // the binary finds its tool through its own path, so no symbolic link).
    bool installApp(const QString& builtBinary) const;
    // Where the app keeps its capture files.
    QString privateCaptureDirectory() const;

    // Writes the app's settings file so it starts as after a finished onboarding,
    // with these settings (key, stored text) besides.
    bool markOnboardingCompleted(const QList<std::pair<QString, QString>>& settings = {}) const;

    // The variables that point a process into this home.
    void applyTo(QProcessEnvironment& environment) const;

private:
    QTemporaryDir root_;
    bool valid_ = false;
};
