#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <utility>

// A throw-away home for one end-to-end test: HOME and the XDG directories
// (the runtime directory private, mode 0700), a bin directory that goes first
// on PATH, and a log directory. Nothing of the real user's account is touched.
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
