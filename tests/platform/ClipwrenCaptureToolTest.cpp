#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"
#include "platform/linux/ClipwrenCaptureTool.h"

namespace {

constexpr int waitLimitMs = 20000;

// A fake capture program: a shell script named clipwren-capture in a folder
// that is all of PATH, or in the folder the app's binary runs from.
class ClipwrenCaptureToolTest : public ::testing::Test {
protected:
    ClipwrenCaptureToolTest() {
        QDir().mkpath(bin);
        QDir().mkpath(appDirectory);
    }

    // The script records its pid (and its arguments, NUL-separated) before running body.
    void installFakeTool(const QByteArray& body, const QString& directory = {}) {
        QFile script((directory.isEmpty() ? bin : directory) + u"/clipwren-capture"_qs);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            "#!/bin/sh\n"
            "printf '%s\\0' \"$@\" > '" +
            QFile::encodeName(argsFile) +
            "'\n"
            "echo $$ > '" +
            QFile::encodeName(pidFile) + "'\n" + body + "\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QStringList recordedArguments() const {
        QFile file(argsFile);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList arguments;
        QByteArray data = file.readAll();
        data.chop(1);  // the terminator after the last argument
        for (const QByteArray& argument : data.split('\0')) {
            arguments.append(QString::fromUtf8(argument));
        }
        return arguments;
    }

    bool fakeHasStarted() const { return QFile(pidFile).size() > 0; }

    pid_t fakePid() const {
        QFile file(pidFile);
        return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    }

    // Launches and waits for the completion; its status, or nothing if it
    // never came. What the tool complained of goes to `complaint`.
    std::optional<int> runToCompletion(const QStringList& arguments = {}) {
        std::optional<int> status;
        int calls = 0;
        bool onMainThread = false;
        const bool launched = tool.launch(arguments,
                                          [&](int exitStatus, const QString& said) {
                                              ++calls;
                                              status = exitStatus;
                                              complaint = said;
                                              onMainThread = QThread::currentThread() ==
                                                             QCoreApplication::instance()->thread();
                                          })
                                  .started;
        EXPECT_TRUE(launched);
        if (!launched) {
            return std::nullopt;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, waitLimitMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMainThread);
        return status;
    }

    QString complaint;
    QTemporaryDir dir;
    QString bin = dir.filePath(QStringLiteral("bin"));
    QString argsFile = dir.filePath(QStringLiteral("args"));
    QString pidFile = dir.filePath(QStringLiteral("pid"));
    // Stands for the folder of the running clipwren binary.
    QString appDirectory = dir.filePath(QStringLiteral("app"));
    // Only the fake: a real tool may be installed in /usr/bin.
    ScopedEnvironmentVariable path{"PATH", QFile::encodeName(bin)};
    ClipwrenCaptureTool tool{u"clipwren-capture"_qs, appDirectory};
};

TEST_F(ClipwrenCaptureToolTest, PassesTheArgumentsExactlyWithoutAShell) {
    installFakeTool("exit 0");
    const QStringList arguments{u"--mode"_qs,     u"area"_qs,
                                u"with space"_qs, u"quote\"s 'and' \\"_qs,
                                u"$HOME"_qs,      u"*"_qs,
                                u""_qs,           u"; rm -rf x"_qs,
                                u"ünï 📸"_qs, u"/tmp/Clipwren-1.png"_qs};

    EXPECT_EQ(runToCompletion(arguments), 0);
    EXPECT_EQ(recordedArguments(), arguments);
}

struct EndingCase {
    const char* name;
    QByteArray body;
    int expectedStatus;

    friend void PrintTo(const EndingCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ToolEndingTest : public ClipwrenCaptureToolTest,
                       public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ToolEndingTest, ReportsHowTheToolEnded) {
    installFakeTool(GetParam().body);

    EXPECT_EQ(runToCompletion(), GetParam().expectedStatus);
}

INSTANTIATE_TEST_SUITE_P(Endings, ToolEndingTest,
                         ::testing::Values(EndingCase{"Success", "exit 0", 0},
                                           EndingCase{"CancelledSelection", "exit 1", 1},
                                           EndingCase{"OtherFailure", "exit 42", 42},
                                           EndingCase{"KilledBySignal", "kill -KILL $$",
                                                      ClipwrenCaptureTool::abnormalExitStatus},
                                           EndingCase{"TerminatedBySignal", "kill -TERM $$",
                                                      ClipwrenCaptureTool::abnormalExitStatus}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The last line the tool writes with its name is why it failed; anything
// else it writes (and a line cut short by its end) is passed on, not kept.
TEST_F(ClipwrenCaptureToolTest, TheToolsLastComplaintComesWithItsEnd) {
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        QString complaint;
    };
    const QByteArray longWords(5000, 'x');
    const Case cases[] = {
        {"silent", "exit 0", 0, QString()},
        {"one complaint",
         "echo 'clipwren-capture: cannot write /run/x.png: No space left on device' >&2; exit 3", 3,
         u"cannot write /run/x.png: No space left on device"_qs},
        {"the last of several",
         "echo 'clipwren-capture: first' >&2; echo 'clipwren-capture: second' >&2; "
         "echo 'Try clipwren-capture --help' >&2; exit 2",
         2, u"second"_qs},
        {"no newline at the end", "printf 'clipwren-capture: cut short' >&2; exit 3", 3,
         u"cut short"_qs},
        {"another program's words", "echo 'sh: oops' >&2; exit 3", 3, QString()},
        {"a runaway line", "printf 'clipwren-capture: " + longWords + "\\n' >&2; exit 3", 3,
         QString(400, u'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installFakeTool(c.body);
        complaint = u"unset"_qs;

        EXPECT_EQ(runToCompletion(), c.status);
        EXPECT_EQ(complaint, c.complaint);
    }
}

TEST_F(ClipwrenCaptureToolTest, ProgramMissingFromPathIsNotLaunched) {
    bool called = false;

    const CaptureTool::Launch launch = tool.launch({}, [&](int, const QString&) { called = true; });
    EXPECT_FALSE(launch.started);
    EXPECT_TRUE(launch.programMissing);

    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST_F(ClipwrenCaptureToolTest, ProgramWithoutExecutePermissionIsNotLaunched) {
    installFakeTool("exit 0");
    ASSERT_TRUE(
        QFile::setPermissions(bin + u"/clipwren-capture"_qs, QFile::ReadOwner | QFile::WriteOwner));
    bool called = false;

    EXPECT_FALSE(tool.launch({}, [&](int, const QString&) { called = true; }).started);

    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST_F(ClipwrenCaptureToolTest, ProgramThatCannotExecuteFailsExactlyOnce) {
    // Found and executable, but its interpreter does not exist: exec fails.
    QFile script(bin + QStringLiteral("/clipwren-capture"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/nonexistent/interpreter\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QList<int> statuses;

    const CaptureTool::Launch launch =
        tool.launch({}, [&](int status, const QString&) { statuses.append(status); });

    if (launch.started) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !statuses.isEmpty(); }, waitLimitMs));
        // A second report of the same failure would arrive in the same turn or the next.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(statuses.size(), 1);
        EXPECT_NE(statuses.first(), 0);
    } else {
        // Found, so not missing: the system's words say why it did not run.
        EXPECT_FALSE(launch.programMissing);
        EXPECT_FALSE(launch.error.isEmpty());
        QCoreApplication::processEvents();
        EXPECT_TRUE(statuses.isEmpty());
    }
}

// Where the program is found: the copy beside the app's binary belongs to
// this version of the app and wins over PATH; PATH is only the fallback.
TEST_F(ClipwrenCaptureToolTest, ToolBesideTheAppIsRunBeforeTheOneOnPath) {
    installFakeTool("exit 7", appDirectory);
    installFakeTool("exit 3");

    EXPECT_EQ(tool.executable(), appDirectory + u"/clipwren-capture"_qs);
    EXPECT_EQ(runToCompletion(), 7);
}

TEST_F(ClipwrenCaptureToolTest, ToolOnPathIsRunWhenNoneIsBesideTheApp) {
    installFakeTool("exit 3");

    EXPECT_EQ(tool.executable(), bin + u"/clipwren-capture"_qs);
    EXPECT_EQ(runToCompletion(), 3);
}

TEST_F(ClipwrenCaptureToolTest, NonExecutableFileBesideTheAppIsPassedOver) {
    installFakeTool("exit 7", appDirectory);
    ASSERT_TRUE(QFile::setPermissions(appDirectory + u"/clipwren-capture"_qs,
                                      QFile::ReadOwner | QFile::WriteOwner));
    installFakeTool("exit 3");

    EXPECT_EQ(runToCompletion(), 3);
}

// The same lookup in the layouts the app really runs from: a build tree (the
// tool beside the binary), an installed prefix (bin/ and libexec/clipwren/)
// and PATH, tried in that order; a copy that cannot run is passed over.
struct LayoutCase {
    const char* name;
    bool besideApp;
    bool inLibexec;
    bool onPath;
    bool libexecRunnable;
    const char* expected;  // "beside", "libexec", "path" or "" for none

    friend void PrintTo(const LayoutCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ToolLayoutTest : public ClipwrenCaptureToolTest,
                       public ::testing::WithParamInterface<LayoutCase> {
protected:
    QString prefix = dir.filePath(QStringLiteral("prefix"));
    QString prefixBin = prefix + u"/bin"_qs;
    QString libexec =
        QDir::cleanPath(prefixBin + u'/' + ClipwrenCaptureTool::installedToolDirectory());
};

TEST_P(ToolLayoutTest, FindsTheToolInOrder) {
    const LayoutCase& layout = GetParam();
    ASSERT_TRUE(QDir().mkpath(prefixBin));
    ASSERT_TRUE(QDir().mkpath(libexec));
    if (layout.besideApp) {
        installFakeTool("exit 5", prefixBin);
    }
    if (layout.inLibexec) {
        installFakeTool("exit 6", libexec);
        if (!layout.libexecRunnable) {
            ASSERT_TRUE(QFile::setPermissions(libexec + u"/clipwren-capture"_qs,
                                              QFile::ReadOwner | QFile::WriteOwner));
        }
    }
    if (layout.onPath) {
        installFakeTool("exit 7");
    }
    const QMap<QString, QString> places{{u"beside"_qs, prefixBin + u"/clipwren-capture"_qs},
                                        {u"libexec"_qs, libexec + u"/clipwren-capture"_qs},
                                        {u"path"_qs, bin + u"/clipwren-capture"_qs},
                                        {QString(), QString()}};
    ClipwrenCaptureTool installed(u"clipwren-capture"_qs, prefixBin);

    EXPECT_EQ(installed.executable(), places.value(QString::fromLatin1(layout.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ToolLayoutTest,
    ::testing::Values(LayoutCase{"BuildTreeWinsOverEverything", true, true, true, true, "beside"},
                      LayoutCase{"InstalledCopyWinsOverPath", false, true, true, true, "libexec"},
                      LayoutCase{"InstalledCopyAlone", false, true, false, true, "libexec"},
                      LayoutCase{"PathIsTheFallback", false, false, true, true, "path"},
                      LayoutCase{"UnrunnableInstalledCopyFallsBackToPath", false, true, true, false,
                                 "path"},
                      LayoutCase{"NoneAnywhere", false, false, false, true, ""}),
    [](const auto& layout) { return std::string(layout.param.name); });

// Relative, so that an installed tree still finds its tool after being moved
// (a DESTDIR staging, a relocated prefix).
TEST(ClipwrenCaptureToolInstallTest, InstalledCopyIsFoundRelativeToTheBinary) {
    const QString directory = ClipwrenCaptureTool::installedToolDirectory();
    EXPECT_TRUE(QDir::isRelativePath(directory)) << directory.toStdString();
    EXPECT_TRUE(directory.endsWith(u"/clipwren"_qs)) << directory.toStdString();
}

TEST_F(ClipwrenCaptureToolTest, ProgramGivenByAbsolutePathIsUsedAsIs) {
    installFakeTool("exit 3");
    ClipwrenCaptureTool absolute(bin + QStringLiteral("/clipwren-capture"), appDirectory);
    const ScopedEnvironmentVariable noPath("PATH", "/nonexistent");
    int status = -100;

    ASSERT_TRUE(
        absolute.launch({}, [&](int exitStatus, const QString&) { status = exitStatus; }).started);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status != -100; }, waitLimitMs));
    EXPECT_EQ(status, 3);
}

TEST_F(ClipwrenCaptureToolTest, TerminateAllKillsRunningToolsWithoutCallingCompletions) {
    installFakeTool("exec /bin/sleep 600");
    int calls = 0;
    ASSERT_TRUE(tool.launch({}, [&](int, const QString&) { ++calls; }).started);
    ASSERT_TRUE(QTest::qWaitFor([this] { return fakeHasStarted(); }, waitLimitMs));
    const pid_t pid = fakePid();
    ASSERT_GT(pid, 0);

    tool.terminateAll();

    // Killed and reaped: the pid no longer exists at all.
    EXPECT_NE(::kill(pid, 0), 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(ClipwrenCaptureToolTest, DestroyingTheToolKillsWhatStillRuns) {
    installFakeTool("exec /bin/sleep 600");
    int calls = 0;
    pid_t pid = 0;
    {
        ClipwrenCaptureTool scoped(u"clipwren-capture"_qs, appDirectory);
        ASSERT_TRUE(scoped.launch({}, [&](int, const QString&) { ++calls; }).started);
        ASSERT_TRUE(QTest::qWaitFor([this] { return fakeHasStarted(); }, waitLimitMs));
        pid = fakePid();
        ASSERT_GT(pid, 0);
    }

    EXPECT_NE(::kill(pid, 0), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(ClipwrenCaptureToolTest, CompletionMayLaunchTheNextRun) {
    installFakeTool("exit 0");
    int secondStatus = -100;

    ASSERT_TRUE(tool.launch({},
                            [&](int, const QString&) {
                                EXPECT_TRUE(tool.launch({u"again"_qs},
                                                        [&](int status, const QString&) {
                                                            secondStatus = status;
                                                        })
                                                .started);
                            })
                    .started);

    EXPECT_TRUE(QTest::qWaitFor([&] { return secondStatus != -100; }, waitLimitMs));
    EXPECT_EQ(secondStatus, 0);
    EXPECT_EQ(recordedArguments(), QStringList{u"again"_qs});
}

TEST_F(ClipwrenCaptureToolTest, SeveralRunsEachGetTheirOwnCompletion) {
    installFakeTool("exit \"$1\"");
    QList<int> statuses;

    for (const int code : {3, 4, 5}) {
        ASSERT_TRUE(
            tool.launch({QString::number(code)},
                        [&statuses](int status, const QString&) { statuses.append(status); })
                .started);
    }

    EXPECT_TRUE(QTest::qWaitFor([&] { return statuses.size() == 3; }, waitLimitMs));
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (QList<int>{3, 4, 5}));
}

// --- The tool never outlives the app ---------------------------------------

struct LifetimeCase {
    const char* name;
    bool appEndsBeforeBinding;
    // How the tool ends: by itself at once, or by the signal the app's end sends.
    bool endsBySignal;

    friend void PrintTo(const LifetimeCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ToolLifetimeTest : public ::testing::TestWithParam<LifetimeCase> {};

// Processes of our own stand for the app and its tool, under a keeper that
// takes the orphaned tool in (a subreaper) so its end can be seen. Only calls
// that are safe after fork run in them; the keeper's exit status is the verdict.
TEST_P(ToolLifetimeTest, TheToolEndsWithTheApp) {
    const LifetimeCase testCase = GetParam();
    const pid_t keeper = ::fork();
    ASSERT_GE(keeper, 0);
    if (keeper == 0) {
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        int bound[2];
        if (::pipe(bound) != 0) {
            ::_exit(10);
        }
        const pid_t app = ::fork();
        if (app == 0) {
            const pid_t appPid = ::getpid();
            const pid_t tool = ::fork();
            if (tool == 0) {
                if (testCase.appEndsBeforeBinding) {
                    // The app dies between fork and binding: the tool is handed on.
                    while (::getppid() == appPid) {
                        ::sched_yield();
                    }
                }
                ClipwrenCaptureTool::bindLifetimeTo(appPid);
                const pid_t self = ::getpid();
                [[maybe_unused]] const ssize_t written = ::write(bound[1], &self, sizeof self);
                while (true) {
                    ::pause();  // the tool at work
                }
            }
            if (!testCase.appEndsBeforeBinding) {
                pid_t boundTool = 0;
                [[maybe_unused]] const ssize_t got = ::read(bound[0], &boundTool, sizeof boundTool);
            }
            ::_exit(0);
        }
        ::close(bound[1]);
        int status = 0;
        ::waitpid(app, &status, 0);
        // The end of the pipe, unless a tool bound after the app's end goes on working.
        pid_t survivor = 0;
        if (::read(bound[0], &survivor, sizeof survivor) == sizeof survivor) {
            ::kill(survivor, SIGKILL);
            ::waitpid(survivor, &status, 0);
            ::_exit(13);
        }
        // The tool, now ours.
        if (::waitpid(-1, &status, 0) < 0) {
            ::_exit(11);
        }
        const bool endedAsExpected = testCase.endsBySignal
                                         ? WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM
                                         : WIFEXITED(status) && WEXITSTATUS(status) != 0;
        ::_exit(endedAsExpected ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(keeper, &status, 0), keeper);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10: no pipe, 11: the tool was not ours, 12: it ended otherwise, "
           "13: it went on working";
}

INSTANTIATE_TEST_SUITE_P(Lifetimes, ToolLifetimeTest,
                         ::testing::Values(LifetimeCase{"AppEndsWhileTheToolRuns", false, true},
                                           LifetimeCase{"AppEndsBeforeTheToolIsBound", true,
                                                        false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
