// The helper runner of the capture tool's wlroots backend, with ordinary
// programs standing in for grim and slurp.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/linux/capturetool/CaptureFailure.h"
#include "platform/linux/capturetool/ChildProcess.h"

namespace {

// EXPECT_EQ needs both sides as text to compare them and print a readable difference, hence the
// copy of the raw output bytes.
std::string text(const ByteBuffer& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

ChildProcess::Command shell(const std::string& script) {
    ChildProcess::Command command;
    command.arguments = {"sh", "-c", script};
    command.package = "dash";
    return command;
}

// Runs a linear congruential generator from the fixed state 1, so each call with the same size
// yields the same bytes. Unsigned arithmetic wraps by definition, and each byte comes from bits 16
// to 23, which repeat far later than the lowest bits. The first state is 1103527590; shifted right
// by 16 it is 16838, whose low byte is 198.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    unsigned value = 1;
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = static_cast<char>(value >> 16);
    }
    return bytes;
}

TEST(ChildProcessTest, FeedsAndReadsAtOnceWithoutDeadlock) {
    // Far more than a pipe holds, both ways: cat writes while we still write.
    ChildProcess::Command command;
    command.arguments = {"cat"};
    command.package = "coreutils";
    command.input = noise(8 * 1024 * 1024);
    // The limit equals the expected output exactly, so this also checks that a full but not
    // exceeded limit does not count as too long.
    command.outputLimit = command.input.size();

    const ChildProcess::Result result = ChildProcess::run(command);

    EXPECT_TRUE(result.exitedWithZero());
    EXPECT_FALSE(result.outputTooLong);
    // EXPECT_TRUE keeps a mismatch from printing two strings of 8 MiB.
    EXPECT_TRUE(text(result.output) == command.input);
}

TEST(ChildProcessTest, CollectsAScreensWorthOfOutput) {
    ChildProcess::Command command = shell("head -c 33177600 /dev/zero");
    // 41943040 bytes, above the 33177600 that head writes, so nothing may be cut off.
    command.outputLimit = 40 * 1024 * 1024;

    const ChildProcess::Result result = ChildProcess::run(command);

    EXPECT_TRUE(result.exitedWithZero());
    EXPECT_EQ(result.output.size(), 33177600u);
}

TEST(ChildProcessTest, StandardInputIsEmptyWithoutInput) {
    ChildProcess::Command command;
    command.arguments = {"cat"};
    command.package = "coreutils";

    // cat ends only when it sees the end of its input. Were it left with an open standard input of
    // ours, this call could wait forever.
    const ChildProcess::Result result = ChildProcess::run(command);

    EXPECT_TRUE(result.exitedWithZero());
    EXPECT_TRUE(result.output.empty());
}

TEST(ChildProcessTest, AChildThatStopsReadingDoesNotEndUs) {
    // head exits after three bytes while most of the 4 MiB is still unwritten. Writing to a pipe
    // without a reader raises SIGPIPE, whose default action would end this test process.
    ChildProcess::Command command = shell("head -c 3");
    command.input = noise(4 * 1024 * 1024);

    const ChildProcess::Result result = ChildProcess::run(command);

    EXPECT_TRUE(result.exitedWithZero());
    EXPECT_EQ(text(result.output), command.input.substr(0, 3));
}

TEST(ChildProcessTest, TellsTheExitStatus) {
    const ChildProcess::Result result = ChildProcess::run(shell("printf partial; exit 7"));

    EXPECT_FALSE(result.exitedWithZero());
    EXPECT_EQ(result.exitStatus, 7);
    EXPECT_EQ(result.killedBy, 0);
    // Output collected before a failing exit stays in the result.
    EXPECT_EQ(text(result.output), "partial");
    EXPECT_EQ(ChildProcess::failure("grim", result), "grim failed (exit status 7)");
}

TEST(ChildProcessTest, TellsTheSignalThatKilledIt) {
    // $$ is the shell's own process id, so the process that dies is the one being waited for.
    const ChildProcess::Result result = ChildProcess::run(shell("kill -KILL $$"));

    EXPECT_FALSE(result.exitedWithZero());
    EXPECT_EQ(result.killedBy, SIGKILL);
    EXPECT_EQ(ChildProcess::failure("grim", result), "grim was killed by signal 9");
}

TEST(ChildProcessTest, StopsAChildThatWritesTooMuch) {
    // exec replaces the shell with cat, so no separate writer is left when the child is stopped.
    // The output has no end; only the limit finishes this run.
    ChildProcess::Command command = shell("exec cat /dev/zero");
    command.outputLimit = 100000;

    const ChildProcess::Result result = ChildProcess::run(command);

    EXPECT_TRUE(result.outputTooLong);
    EXPECT_FALSE(result.exitedWithZero());
    // One byte past the limit is enough to tell too much from exactly full: 100001 bytes at most
    // here.
    EXPECT_LE(result.output.size(), command.outputLimit + 1);
}

TEST(ChildProcessTest, AMissingProgramNamesItsPackage) {
    ChildProcess::Command command;
    command.arguments = {"clipwren-no-such-program", "-x"};
    command.package = "clipwren-helpers";

    try {
        ChildProcess::run(command);
        FAIL() << "ran a program that does not exist";
    } catch (const CaptureFailure& failure) {
        EXPECT_STREQ(failure.what(),
                     "clipwren-no-such-program is not installed (Debian package clipwren-helpers)");
    }
}

// What we ignore must not be ignored by the helper: grim writing into a
// closed pipe should end as it would anywhere else.
TEST(ChildProcessTest, TheChildIgnoresNoSignalWeIgnore) {
    // An ignored signal stays ignored across exec, while a handler is reset to the default.
    // Ignoring SIGXFSZ here shows whether the runner undoes that for the child.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous = {};
    sigaction(SIGXFSZ, &ignore, &previous);

    const ChildProcess::Result result = ChildProcess::run(shell("grep SigIgn /proc/self/status"));
    // Restored before the ASSERT below, which returns at once on failure and would leave the
    // signal ignored for later tests.
    sigaction(SIGXFSZ, &previous, nullptr);

    ASSERT_TRUE(result.exitedWithZero());
    std::istringstream line(text(result.output));
    std::string label;
    std::string mask;
    // The line is a label, white space and a hexadecimal mask, so two extractions split it.
    line >> label >> mask;
    const unsigned long long ignored = std::strtoull(mask.c_str(), nullptr, 16);
    // Signal n has bit n - 1 in the mask: with SIGPIPE as 13 that is bit 12, or 0x1000.
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << mask;
    EXPECT_EQ(ignored & (1ull << (SIGXFSZ - 1)), 0u) << mask;
}

TEST(ChildProcessTest, LeavesOurSignalHandlingAsItWas) {
    constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD};
    struct sigaction before[std::size(handled)] = {};
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        // A null new action only queries the current one; the null set passed to pthread_sigmask
        // below does the same.
        sigaction(handled[i], nullptr, &before[i]);
    }
    sigset_t maskBefore;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);

    ChildProcess::run(shell("true"));

    sigset_t maskAfter;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        struct sigaction after = {};
        sigaction(handled[i], nullptr, &after);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << handled[i];
        EXPECT_EQ(sigismember(&maskAfter, handled[i]), sigismember(&maskBefore, handled[i]))
            << handled[i];
    }
}

}  // namespace
