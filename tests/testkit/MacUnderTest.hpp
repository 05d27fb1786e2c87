#pragma once

#include "testkit/TemporaryFolder.hpp"
#include "testkit/WaitUntil.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veltrane::testing {

// User: the simulated user; UnknownUser: a uid the user database does not have (root runs only).
enum class RunAs { Root, User, UnknownUser };

inline constexpr uid_t unknownUid = 4242;

struct RunResult {
    int exitStatus = -1; // -1 when the run was killed or ended by a signal
    std::string standardOutput;
    std::string standardError;
    std::string logText;               // what the run appended to the system log
    std::vector<std::string> logLines; // the same, split at line feeds
};

// True when this test process may run the executable as root; false tests skip root cases.
bool canRunAsRoot();

// Whether a row of a table can run here. A root row cannot when the tests do not run as root: it
// is reported as skipped (GoogleTest's skip), and the table goes on with its other rows.
bool canRun(RunAs as, std::string_view row);

// The lines of a text, without their line feeds.
std::vector<std::string> splitLines(const std::string& text);

// Whether the lines hold the expected ones in their order, others between them.
bool holdsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected);

// A fresh simulated Mac with the built bundle copied into it, made by the project's own command,
// on which the real executable runs as root or as the simulated user.
class MacUnderTest {
public:
    // Extra options for the simulated-Mac command ("--system-version", "14.5", ...). Each is a
    // copy of the one simulated Mac this process makes for those options.
    explicit MacUnderTest(std::vector<std::string> options = {});
    // Runs the simulated-Mac command again over the same folder, with these options.
    void remake(const std::vector<std::string>& options = {}) const;

    const std::filesystem::path& root() const { return folder_.path(); }
    std::filesystem::path onHost(std::string_view macPath) const;
    uid_t userUid() const { return userUid_; }
    std::string userHome() const { return "/Users/alice"; }

    // Runs Veltrane with the arguments; as the user, privileges are dropped when the tests run as
    // root. A run that outlives the limit is killed.
    RunResult run(const std::vector<std::string>& arguments, RunAs as = RunAs::User,
                  std::chrono::seconds limit = patience) const;

    std::optional<std::string> file(std::string_view macPath) const;

private:
    TemporaryFolder folder_;
    TemporaryFolder scratch_;
    uid_t userUid_ = 0;
};

} // namespace veltrane::testing
