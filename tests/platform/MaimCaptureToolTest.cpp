/*
 * Runs MaimCaptureTool against a shell script named maim in a temporary folder that takes the
 * place of PATH. Each test installs the script with a body of its own before it launches; the
 * script leaves its arguments and pid in files, which the tests read back to see what was passed
 * and whether the process still lives. Completions arrive through the event loop, so the tests
 * turn it both to receive them and to show that no surplus one follows.
 */
#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"
#include "platform/linux/MaimCaptureTool.h"

namespace {

constexpr int waitLimitMs = 20000;

// A fake capture program: a shell script named maim in a folder that is all of PATH.
class MaimCaptureToolTest : public ::testing::Test {
protected:
    // QTemporaryDir makes only the outer folder. The members are initialised before this body
    // runs, so bin already holds its path.
    MaimCaptureToolTest() { QDir().mkpath(bin); }

    // The script records its pid (and its arguments, NUL-separated) before running body.
    void installFakeMaim(const QByteArray& body) {
        QFile script(bin + QStringLiteral("/maim"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // printf repeats its format for each argument and ends each with NUL, the one byte an
        // argument cannot contain. The arguments are written before the pid, so a filled pid file
        // means that they are complete. $$ is the shell's own pid, which a body starting with exec
        // keeps.
        script.write(
            "#!/bin/sh\n"
            "printf '%s\\0' \"$@\" > '" +
            QFile::encodeName(argsFile) +
            "'\n"
            "echo $$ > '" +
            QFile::encodeName(pidFile) + "'\n" + body + "\n");
        // Closed before any launch so that the whole text is on disk; Linux also refuses to
        // execute a file that is still open for writing.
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
        // The arguments a, an empty one and b are stored as a, NUL, NUL, b, NUL. Without the final
        // NUL this splits into exactly three, while leaving it in would add an empty fourth. A run
        // without arguments reads back as one empty string.
        for (const QByteArray& argument : data.split('\0')) {
            arguments.append(QString::fromUtf8(argument));
        }
        return arguments;
    }

    // Tests the size because the shell creates the file before echo writes the pid into it.
    bool fakeHasStarted() const { return QFile(pidFile).size() > 0; }

    // Gives 0 when there is no pid to read. Callers must rule that out before using kill, where 0
    // stands for the caller's whole process group.
    pid_t fakePid() const {
        QFile file(pidFile);
        return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toInt()) : 0;
    }

    // Launches and waits for the completion; its status, or nothing if it never came.
    std::optional<int> runToCompletion(const QStringList& arguments = {}) {
        std::optional<int> status;
        int calls = 0;
        bool onMainThread = false;
        const bool launched = tool.launch(arguments, [&](int exitStatus) {
            ++calls;
            status = exitStatus;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        EXPECT_TRUE(launched);
        // Does by hand what ASSERT_TRUE cannot do in a function that returns a value: without a
        // launch there is no completion to wait for.
        if (!launched) {
            return std::nullopt;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, waitLimitMs));
        // The wait ends at the first call; this turn lets a second one arrive and spoil the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMainThread);
        return status;
    }

    QTemporaryDir dir;
    QString bin = dir.filePath(QStringLiteral("bin"));
    QString argsFile = dir.filePath(QStringLiteral("args"));
    QString pidFile = dir.filePath(QStringLiteral("pid"));
    // Only the fake: the real maim may be installed in /usr/bin.
    ScopedEnvironmentVariable path{"PATH", QFile::encodeName(bin)};
    // Declared last and so destroyed first: scripts still running are killed before PATH is
    // restored and the folder is deleted.
    MaimCaptureTool tool;
};

TEST_F(MaimCaptureToolTest, PassesTheArgumentsExactlyWithoutAShell) {
    installFakeMaim("exit 0");
    // Nearly all of these would be altered by a shell on the way: split at the space, stripped of
    // quotes, expanded, or dropped when empty.
    const QStringList arguments{u"-s"_qs,
                                u"-t"_qs,
                                u"0"_qs,
                                u"with space"_qs,
                                u"quote\"s 'and' \\"_qs,
                                u"$HOME"_qs,
                                u"*"_qs,
                                u""_qs,
                                u"; rm -rf x"_qs,
                                u"ünï 📸"_qs,
                                u"/tmp/Clipwren-1.png"_qs};

    EXPECT_EQ(runToCompletion(arguments), 0);
    EXPECT_EQ(recordedArguments(), arguments);
}

struct EndingCase {
    const char* name;
    QByteArray body;
    int expectedStatus;

    friend void PrintTo(const EndingCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ToolEndingTest : public MaimCaptureToolTest,
                       public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ToolEndingTest, ReportsHowTheToolEnded) {
    installFakeMaim(GetParam().body);

    EXPECT_EQ(runToCompletion(), GetParam().expectedStatus);
}

// In the two signal cases the script kills its own shell, so there is no exit code to pass on and
// abnormalExitStatus is expected in its place.
INSTANTIATE_TEST_SUITE_P(Endings, ToolEndingTest,
                         ::testing::Values(EndingCase{"Success", "exit 0", 0},
                                           EndingCase{"CancelledSelection", "exit 1", 1},
                                           EndingCase{"OtherFailure", "exit 42", 42},
                                           EndingCase{"KilledBySignal", "kill -KILL $$",
                                                      MaimCaptureTool::abnormalExitStatus},
                                           EndingCase{"TerminatedBySignal", "kill -TERM $$",
                                                      MaimCaptureTool::abnormalExitStatus}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(MaimCaptureToolTest, ProgramMissingFromPathIsNotLaunched) {
    bool called = false;

    // The bin folder exists but is empty. The caller learns of the failure from the return value
    // alone, so the completion must stay silent.
    EXPECT_FALSE(tool.launch({}, [&](int) { called = true; }));

    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST_F(MaimCaptureToolTest, ProgramWithoutExecutePermissionIsNotLaunched) {
    installFakeMaim("exit 0");
    // Takes away the execute permission that installFakeMaim() has just set, leaving a file that
    // is found but cannot be run.
    ASSERT_TRUE(QFile::setPermissions(bin + u"/maim"_qs, QFile::ReadOwner | QFile::WriteOwner));
    bool called = false;

    EXPECT_FALSE(tool.launch({}, [&](int) { called = true; }));

    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

TEST_F(MaimCaptureToolTest, ProgramThatCannotExecuteFailsExactlyOnce) {
    // Found and executable, but its interpreter does not exist: exec fails.
    QFile script(bin + QStringLiteral("/maim"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/nonexistent/interpreter\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QList<int> statuses;

    const bool launched = tool.launch({}, [&](int status) { statuses.append(status); });

    // Either outcome is accepted, but not a mixture: a launch that returned true owes exactly one
    // non-zero status, and one that returned false owes no completion.
    if (launched) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !statuses.isEmpty(); }, waitLimitMs));
        // A second report of the same failure would arrive in the same turn or the next.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(statuses.size(), 1);
        EXPECT_NE(statuses.first(), 0);
    } else {
        QCoreApplication::processEvents();
        EXPECT_TRUE(statuses.isEmpty());
    }
}

TEST_F(MaimCaptureToolTest, ProgramGivenByAbsolutePathIsUsedAsIs) {
    installFakeMaim("exit 3");
    MaimCaptureTool absolute(bin + QStringLiteral("/maim"));
    // Replaces the fixture's PATH until the test ends, so only the absolute path can lead to the
    // script. The script still works because it uses nothing but shell built-ins.
    const ScopedEnvironmentVariable noPath("PATH", "/nonexistent");
    // Lies outside the exit codes 0 to 255, so it marks a completion that has not come yet.
    int status = -100;

    ASSERT_TRUE(absolute.launch({}, [&](int exitStatus) { status = exitStatus; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status != -100; }, waitLimitMs));
    EXPECT_EQ(status, 3);
}

TEST_F(MaimCaptureToolTest, TerminateAllKillsRunningToolsWithoutCallingCompletions) {
    // exec puts sleep in the shell's place under the recorded pid. Without it sleep would be a
    // child that could survive the shell's death. The path is absolute because PATH holds only the
    // fake.
    installFakeMaim("exec /bin/sleep 600");
    int calls = 0;
    ASSERT_TRUE(tool.launch({}, [&](int) { ++calls; }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return fakeHasStarted(); }, waitLimitMs));
    const pid_t pid = fakePid();
    ASSERT_GT(pid, 0);

    // The pid is checked right after this without an event-loop turn, so the process must be dead
    // and waited for by the time the call returns.
    tool.terminateAll();

    // Killed and reaped: the pid no longer exists at all.
    EXPECT_NE(::kill(pid, 0), 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(MaimCaptureToolTest, DestroyingTheToolKillsWhatStillRuns) {
    installFakeMaim("exec /bin/sleep 600");
    int calls = 0;
    pid_t pid = 0;
    {
        // The inner scope destroys the tool while its script still sleeps, and the pid is kept
        // outside for the check that follows.
        MaimCaptureTool scoped;
        ASSERT_TRUE(scoped.launch({}, [&](int) { ++calls; }));
        ASSERT_TRUE(QTest::qWaitFor([this] { return fakeHasStarted(); }, waitLimitMs));
        pid = fakePid();
        ASSERT_GT(pid, 0);
    }

    // Signal 0 sends nothing and only asks whether the pid exists. A killed process that nobody
    // has waited for would still be found, so failure here proves both steps.
    EXPECT_NE(::kill(pid, 0), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(MaimCaptureToolTest, CompletionMayLaunchTheNextRun) {
    installFakeMaim("exit 0");
    int secondStatus = -100;

    // The second launch happens inside the first completion, so the tool must accept a new run
    // while it is still reporting the old one.
    ASSERT_TRUE(tool.launch({}, [&](int) {
        EXPECT_TRUE(tool.launch({u"again"_qs}, [&](int status) { secondStatus = status; }));
    }));

    EXPECT_TRUE(QTest::qWaitFor([&] { return secondStatus != -100; }, waitLimitMs));
    EXPECT_EQ(secondStatus, 0);
    // Each run overwrites the arguments file, so finding "again" there shows that the second run
    // really took place.
    EXPECT_EQ(recordedArguments(), QStringList{u"again"_qs});
}

TEST_F(MaimCaptureToolTest, SeveralRunsEachGetTheirOwnCompletion) {
    // The script ends with its first argument as exit code, so each status can be traced to the
    // launch it belongs to.
    installFakeMaim("exit \"$1\"");
    QList<int> statuses;

    for (const int code : {3, 4, 5}) {
        ASSERT_TRUE(tool.launch({QString::number(code)},
                                [&statuses](int status) { statuses.append(status); }));
    }

    EXPECT_TRUE(QTest::qWaitFor([&] { return statuses.size() == 3; }, waitLimitMs));
    // The runs are started without waiting for one another and may finish in any order, so only
    // the set of statuses is compared.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (QList<int>{3, 4, 5}));
}

}  // namespace
