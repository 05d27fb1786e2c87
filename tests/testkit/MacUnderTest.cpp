/*
 * Makes simulated Macs by running the project's make command, then runs the bundle's executable
 * inside them. One template Mac is built per option set for the whole process and kept in a
 * process-wide map. Each MacUnderTest copies that template into its own folder with cp -a. run()
 * starts the executable through ChildProcess, dropping to another uid when asked. It collects
 * standard output and error from scratch files, plus only the part of the system log the run
 * appended. The constructor needs templateMac to succeed before it copies; remake runs the make
 * command again over an existing root.
 */
#include "testkit/MacUnderTest.hpp"

#include "testkit/ChildProcess.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace veltrane::testing {
namespace {

// Only under root does the simulated user get this uid; otherwise the tests' own uid stands for
// the user.
constexpr uid_t simulatedUserUidUnderRoot = 501;

// Runs argv to its end with its output in two files, as the uid (and gid) `dropTo` when set; its
// exit status, -1 when a signal ended it or it outlived the limit and was ended.
int runProgram(const std::vector<std::string>& argv, const std::filesystem::path& out,
               const std::filesystem::path& err, std::optional<uid_t> dropTo,
               std::chrono::seconds limit) {
    ChildProcess child({.argv = argv, .output = out, .error = err, .dropTo = dropTo});
    if (const auto status = child.waitFor(limit)) {
        return *status;
    }
    // An empty status from waitFor means the limit passed: the child is stopped with no grace
    // period and reported as -1, the same as a signal.
    child.stop(std::chrono::milliseconds::zero());
    return -1;
}

void runOrThrow(const std::vector<std::string>& argv, const std::filesystem::path& scratch,
                const std::string& what) {
    const auto out = scratch / "make.out";
    const auto err = scratch / "make.err";
    // Both files sit in the scratch folder and are overwritten on each call; only the error text
    // goes into the exception.
    if (runProgram(argv, out, err, std::nullopt, patience) != 0) {
        throw std::runtime_error(what + " failed: " + readText(err));
    }
}

std::vector<std::string> makeCommand(uid_t userUid, const std::vector<std::string>& options,
                                     const std::filesystem::path& root) {
    // The options go after the fixed arguments and the root goes last. For example,
    // {"--system-version", "14.5"} gives "... --uid 501 --system-version 14.5 <root>".
    std::vector<std::string> argv{
        VELTRANE_MAKE_SIMULATED_MAC,   "--bundle", VELTRANE_BUNDLE_DIR,    "--certificates",
        VELTRANE_SERVICE_CERTIFICATES, "--uid",    std::to_string(userUid)};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(root.string());
    return argv;
}

// The simulated Mac made once in this process for each set of options; every MacUnderTest with
// those options starts as a copy of it, which takes a fraction of the time that making one does.
const std::filesystem::path& templateMac(uid_t userUid, const std::vector<std::string>& options,
                                         const std::filesystem::path& scratch) {
    // The lock serialises callers, so each option set is made at most once. The key is the whole
    // vector, so the same options in another order make another template.
    static std::mutex mutex;
    static std::map<std::vector<std::string>, std::unique_ptr<TemporaryFolder>> made;
    const std::lock_guard lock(mutex);
    // operator[] inserts an empty pointer the first time. The folder is stored only after the
    // command succeeds, so a failed make leaves it empty and a later call tries again.
    auto& folder = made[options];
    if (!folder) {
        auto fresh = std::make_unique<TemporaryFolder>();
        runOrThrow(makeCommand(userUid, options, fresh->path()), scratch,
                   "making the simulated Mac");
        folder = std::move(fresh);
    }
    return folder->path();
}

void reportSkipped(std::string_view row) {
    // GTEST_SKIP returns from the function it is written in, so it sits in this void helper. That
    // lets canRun still return false to its caller.
    GTEST_SKIP() << row << ": root runs need tests that run as root";
}

} // namespace

bool canRunAsRoot() {
    return ::getuid() == 0;
}

bool canRun(RunAs as, std::string_view row) {
    if (as == RunAs::Root && !canRunAsRoot()) {
        reportSkipped(row);
        return false;
    }
    return true;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final line feed adds no empty line: "a\nb\n" gives {"a", "b"}, "a\n\nb" gives {"a", "",
    // "b"}, and "" gives nothing.
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

bool holdsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    auto at = lines.begin();
    for (const auto& line : expected) {
        // Each search resumes at the previous match, so the expected lines must appear in this
        // order. An empty expected list always holds.
        at = std::find(at, lines.end(), line);
        if (at == lines.end()) {
            return false;
        }
    }
    return true;
}

// The "/." suffix makes cp copy the template's contents into root() rather than a folder named
// after the template.
MacUnderTest::MacUnderTest(std::vector<std::string> options)
    : userUid_(canRunAsRoot() ? simulatedUserUidUnderRoot : ::getuid()) {
    // cp -a keeps what the copy must: links, modes and the simulated user's ownership.
    runOrThrow({"/bin/cp", "-a", (templateMac(userUid_, options, scratch_.path()) / ".").string(),
                root().string()},
               scratch_.path(), "copying the simulated Mac");
}

void MacUnderTest::remake(const std::vector<std::string>& options) const {
    runOrThrow(makeCommand(userUid_, options, root()), scratch_.path(), "making the simulated Mac");
}

std::filesystem::path MacUnderTest::onHost(std::string_view macPath) const {
    // Every leading slash is dropped so that the path joins under root(): "/etc/x" becomes
    // root()/"etc/x". An absolute path on the right of / would replace root() instead.
    while (macPath.starts_with('/')) {
        macPath.remove_prefix(1);
    }
    return root() / macPath;
}

RunResult MacUnderTest::run(const std::vector<std::string>& arguments, RunAs as,
                            std::chrono::seconds limit) const {
    // This throws rather than skips, because a skip must come from the test itself, through canRun
    // before the run.
    if (as != RunAs::User && !canRunAsRoot()) {
        throw std::logic_error("this run needs tests that run as root; skip such cases first");
    }
    const auto log = onHost("/private/var/log/com.dorvik.veltrane.log");
    // The log's size before the run; substr below keeps only the bytes the run appended.
    const auto logBefore = readText(log).size();
    std::vector<std::string> argv{
        onHost("/Applications/Veltrane.app/Contents/MacOS/Veltrane").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto out = scratch_.path() / "run.out";
    const auto err = scratch_.path() / "run.err";
    // UnknownUser runs as unknownUid. User under root drops to userUid_. User without root needs
    // no drop, since the test's uid already is userUid_. Root also needs none.
    const auto dropTo = as == RunAs::UnknownUser              ? std::optional(unknownUid)
                        : as == RunAs::User && canRunAsRoot() ? std::optional(userUid_)
                                                              : std::nullopt;
    RunResult result;
    result.exitStatus = runProgram(argv, out, err, dropTo, limit);
    result.standardOutput = readText(out);
    result.standardError = readText(err);
    result.logText = readText(log).substr(logBefore);
    result.logLines = splitLines(result.logText);
    return result;
}

std::optional<std::string> MacUnderTest::file(std::string_view macPath) const {
    const auto path = onHost(macPath);
    // Only a missing path gives nullopt; an existing file yields its text, even when empty.
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return readText(path);
}

} // namespace veltrane::testing
