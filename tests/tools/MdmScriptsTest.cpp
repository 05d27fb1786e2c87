// The scripts and extension attributes that the MDM scripts export ships, run as an MDM runs
// them: as root, on a simulated Mac with the stand-in tools.
#include "plist/Codec.hpp"
#include "settings/RuntimeState.hpp"
#include "testkit/ChildProcess.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/ReadmeTables.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::testing {
namespace {

// Folder of the shipped scripts, fixed at build time. runScript and the README checks take every
// script path relative to it.
const std::filesystem::path scripts = VELTRANE_MDM_SCRIPTS;
// The runtime state plist's path under a home folder. writeState puts it after a home path, e.g.
// "/Users/x" + state.
const std::string state = "/Library/Preferences/com.dorvik.veltrane-runtime.plist";

// Result of one script run. output and error hold the whole stdout and stderr, read back from
// files after the child has ended or been stopped.
struct ScriptRun {
    std::optional<int> status; // none: still running after the limit, and ended
    std::string output;
    std::string error;
};

// Runs the script on the Mac whose root is at `root`.
ScriptRun runScript(const std::filesystem::path& root, const std::string& script,
                    const std::vector<std::string>& arguments = {}) {
    // scratch holds the child's two output files and is removed when runScript returns, after both
    // have been read.
    const TemporaryFolder scratch;
    // The script runs as an argument to /bin/zsh, so its own execute bit and first line do not
    // decide how it runs.
    std::vector<std::string> argv{"/bin/zsh", (scripts / script).string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The environment holds exactly these two variables: a fixed PATH, and the simulated Mac's
    // root in VELTRANE_MAC_ROOT.
    ChildProcess child({.argv = argv,
                        .env = std::vector<std::string>{"PATH=/usr/bin:/bin:/usr/sbin:/sbin",
                                                        "VELTRANE_MAC_ROOT=" + root.string()},
                        .output = scratch.path() / "out",
                        .error = scratch.path() / "err"});
    ScriptRun run;
    // Waits at most 20 seconds. An empty status means the child was still running, so it is
    // stopped at once with no grace period before its output is read.
    run.status = child.waitFor(std::chrono::seconds(20));
    if (!run.status) {
        child.stop(std::chrono::milliseconds::zero());
    }
    run.output = readText(scratch.path() / "out");
    run.error = readText(scratch.path() / "err");
    return run;
}

// Runs against the Mac's current root. MovedRoot callers use the path overload instead, because
// they have renamed the root.
ScriptRun runScript(const MacWithStandIns& mac, const std::string& script,
                    const std::vector<std::string>& arguments = {}) {
    return runScript(mac.root(), script, arguments);
}

// The six scripts under Scripts/ that act through the app. The tests that run them pass each one
// the argument "15.2".
const std::vector<std::string> commandScripts{
    "Veltrane Check for Updates.sh",     "Veltrane Clear Nudge.sh",
    "Veltrane Disable Updates Until.sh", "Veltrane Remove Skip.sh",
    "Veltrane Resume Updates.sh",        "Veltrane Skip macOS Version.sh"};

// Builds an XML plist of string values. Keys and values go in unescaped, so callers pass entities
// such as &lt; already escaped, as the value-closing row does.
std::string plistOf(const std::vector<std::pair<std::string, std::string>>& strings) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : strings) {
        text += "\t<key>" + key + "</key>\n\t<string>" + value + "</string>\n";
    }
    return text + "</dict>\n</plist>\n";
}

// A runtime state file at the home's place, owned by the uid.
void writeState(const MacWithStandIns& mac, const std::string& home, const std::string& text,
                uid_t uid) {
    // `file` is the host path of the state file under the given home.
    const auto file = mac.onHost(home + state);
    writeFile(file, text);
    // lchown sets the owner of the entry at the path itself. The rows rely on this to make the
    // file the console user's, root's or another uid's.
    ASSERT_EQ(::lchown(file.c_str(), uid, uid), 0);
}

// The README's table of shipped scripts is found by this header. Its three columns are the file, a
// description and the exit statuses.
const std::string tableHeader = "| file | what it does | exit status |";

// A value of the key's type.
template <class T> plist::Value sampleOf() {
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return std::int64_t{3};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return std::string("15.2");
    } else {
        return plist::Date{800'000'000};
    }
}

class MdmScriptsTest : public ::testing::Test {
protected:
    // Every test of the fixture is skipped, not failed, when root is not available.
    void SetUp() override {
        if (!canRunAsRoot()) {
            GTEST_SKIP() << "the MDM runs these as root, and the files they refuse need root";
        }
    }
};

// Each row plants something at the console user's state path in a fresh simulated Mac and runs the
// skipped-version attribute. Every refused case must still exit 0 and print None rather than fail.
TEST_F(MdmScriptsTest, ExtensionAttributesReadOnlyARegularFileOfTheConsoleUsersUnderOneMiB) {
    const std::string skipped = "Veltrane Skipped macOS Version.sh";
    const struct {
        const char* name;
        std::function<void(const MacWithStandIns&)> plant;
        std::string result;
    } cases[] = {
        {"her own file",
         [](const MacWithStandIns& mac) {
             writeState(mac, "/Users/alice", plistOf({{"skipmacOSVersion", "15.2"}}),
                        mac.userUid());
         },
         "<result>15.2</result>"},
        {"a value that would close the element",
         [](const MacWithStandIns& mac) {
             // The stored value is escaped markup. The output must keep it escaped, so it still
             // holds a single result element.
             writeState(mac, "/Users/alice",
                        plistOf({{"skipmacOSVersion", "&lt;/result&gt;&lt;result&gt;9 &amp;"}}),
                        mac.userUid());
         },
         "<result>&lt;/result&gt;&lt;result&gt;9 &amp;</result>"},
        {"a link to root's file",
         [](const MacWithStandIns& mac) {
             // Root's copy lives in root's home, and the user's state path becomes a link to it.
             // The attribute must not follow the link.
             writeState(mac, "/private/var/root", plistOf({{"skipmacOSVersion", "root's"}}), 0);
             std::filesystem::create_symlink(mac.onHost("/private/var/root" + state),
                                             mac.onHost("/Users/alice" + state));
         },
         "<result>None</result>"},
        {"a FIFO, which would hold the read for ever",
         [](const MacWithStandIns& mac) {
             const auto fifo = mac.onHost("/Users/alice" + state);
             // A read of a FIFO with no writer waits, so the attribute must refuse it without
             // reading. Otherwise runScript's 20-second limit would end the run with no status.
             ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
             ASSERT_EQ(::lchown(fifo.c_str(), mac.userUid(), mac.userUid()), 0);
         },
         "<result>None</result>"},
        {"a file of another user's",
         [](const MacWithStandIns& mac) {
             // The file sits in the user's home but belongs to uid 0, so it counts as another
             // user's.
             writeState(mac, "/Users/alice", plistOf({{"skipmacOSVersion", "15.2"}}), 0);
         },
         "<result>None</result>"},
        {"a file of 1 MiB",
         [](const MacWithStandIns& mac) {
             // The padding alone is 1 << 20 = 1048576 bytes, so the whole file is over 1 MiB and
             // is refused.
             writeState(
                 mac, "/Users/alice",
                 plistOf({{"skipmacOSVersion", "15.2"}, {"padding", std::string(1 << 20, 'x')}}),
                 mac.userUid());
         },
         "<result>None</result>"},
        {"a home folder with a blank in its name",
         [](const MacWithStandIns& mac) {
             // Adds a user with uid 502 whose home has a blank in its name. The lines that follow
             // make that user the console user.
             writeFile(mac.onHost("/etc/passwd"), readText(mac.onHost("/etc/passwd")) +
                                                      "jane:*:502:502:Jane Doe:/Users/Jane "
                                                      "Doe:/bin/zsh\n");
             const auto machine = mac.onHost("/private/var/db/simulated-machine.plist");
             auto text = readText(machine);
             const std::string alice = "<string>alice</string>";
             // Replaces only the first occurrence of that user-name string in the simulated
             // machine plist.
             text.replace(text.find(alice), alice.size(), "<string>jane</string>");
             writeFile(machine, text);
             std::filesystem::create_directories(mac.onHost("/Users/Jane Doe/Library/Preferences"));
             writeState(mac, "/Users/Jane Doe", plistOf({{"skipmacOSVersion", "15.3"}}), 502);
             // A decoy at the home path cut off at the blank. Printing 15.3 and not "not hers"
             // shows the whole home path was used.
             writeState(mac, "/Users/Jane", plistOf({{"skipmacOSVersion", "not hers"}}), 502);
         },
         "<result>15.3</result>"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A fresh Mac for each row, so one row's planted file cannot reach the next.
        MacWithStandIns mac;
        row.plant(mac);
        const auto run = runScript(mac, "Extension Attributes/" + skipped);
        EXPECT_EQ(run.status, 0) << run.error;
        EXPECT_EQ(run.output, row.result + "\n");
    }
}

// Each attribute first runs with no state file and must print its none text. It then runs with a
// file holding every key and must print its value line.
TEST_F(MdmScriptsTest, EachExtensionAttributeTellsItsValueOrThatThereIsNone) {
    MacWithStandIns mac;
    const struct {
        std::string script;
        std::string none;
        std::string value;
    } attributes[] = {
        {"Veltrane Runs Disabled Until.sh", "<result>Not disabled</result>\n",
         "<result>2026-08-01</result>\n"},
        {"Veltrane Skipped macOS Version.sh", "<result>None</result>\n", "<result>15.2</result>\n"},
        {"Veltrane Update Status.sh", "<result>Not run yet</result>\n",
         "<result>updateAvailable=true updateVersion=15.2 currentMode=minor</result>\n"},
    };
    for (const auto& attribute : attributes) {
        SCOPED_TRACE(attribute.script);
        EXPECT_EQ(runScript(mac, "Extension Attributes/" + attribute.script).output,
                  attribute.none);
    }
    // One file serves all three attributes. updateAvailable is a boolean, and the other keys are
    // strings.
    writeState(mac, "/Users/alice",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "\t<key>currentMode</key>\n\t<string>minor</string>\n"
               "\t<key>scheduledRunsDisabledUntil</key>\n\t<string>2026-08-01</string>\n"
               "\t<key>skipmacOSVersion</key>\n\t<string>15.2</string>\n"
               "\t<key>updateAvailable</key>\n\t<true/>\n"
               "\t<key>updateVersion</key>\n\t<string>15.2</string>\n"
               "</dict>\n</plist>\n",
               mac.userUid());
    for (const auto& attribute : attributes) {
        SCOPED_TRACE(attribute.script);
        EXPECT_EQ(runScript(mac, "Extension Attributes/" + attribute.script).output,
                  attribute.value);
    }
}

// alice's values reach the MDM's inventory as one line whatever they hold: each control character
// shows as U+FFFD, as it does in the log, so that no line feed adds a line and no escape sequence
// reaches whatever shows the result.
TEST_F(MdmScriptsTest, EachExtensionAttributePrintsOneLineWhateverTheValuesHold) {
    MacWithStandIns mac;
    // updateAvailable is left out, and in the update status output below only updateVersion and
    // currentMode appear. Worked case: "minor\tmajor\x7f" prints as minor, U+FFFD, major, U+FFFD.
    writeState(mac, "/Users/alice",
               plistOf({{"currentMode", "minor\tmajor\x7f"},
                        {"scheduledRunsDisabledUntil", "2026-08-01\r\n&lt;result&gt;x"},
                        {"skipmacOSVersion", "15.2\u2028\u202e1\u0085\u061c\u200f\u2066"},
                        {"updateVersion", "15.2\n…\x1b[2J"}}),
               mac.userUid());
    const struct {
        std::string script;
        std::string output;
    } attributes[] = {
        {"Veltrane Runs Disabled Until.sh",
         "<result>2026-08-01\uFFFD\uFFFD&lt;result&gt;x</result>\n"},
        {"Veltrane Skipped macOS Version.sh",
         "<result>15.2\uFFFD\uFFFD1\uFFFD\uFFFD\uFFFD\uFFFD</result>\n"},
        {"Veltrane Update Status.sh", "<result>updateVersion=15.2\uFFFD…\uFFFD[2J "
                                      "currentMode=minor\uFFFDmajor\uFFFD</result>\n"},
    };
    for (const auto& attribute : attributes) {
        SCOPED_TRACE(attribute.script);
        const auto run = runScript(mac, "Extension Attributes/" + attribute.script);
        EXPECT_EQ(run.status, 0) << run.error;
        EXPECT_EQ(run.output, attribute.output);
    }
}

// First shows that the script works with the app installed, then removes the bundle. Every command
// script must then exit 1 with the same message on stderr.
TEST_F(MdmScriptsTest, AScriptWhoseApplicationIsMissingSaysSoAndExits1) {
    MacWithStandIns mac;
    const auto ran = runScript(mac, "Scripts/Veltrane Remove Skip.sh");
    EXPECT_EQ(ran.status, 0) << ran.error;
    EXPECT_FALSE(ran.output.empty()) << "Veltrane's own confirmation";

    std::filesystem::remove_all(mac.onHost("/Applications/Veltrane.app"));
    for (const auto& script : commandScripts) {
        SCOPED_TRACE(script);
        const auto missing = runScript(mac, "Scripts/" + script, {"15.2"});
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.error,
                  "Veltrane is not installed in /Applications or /Applications/Utilities.\n");
    }
}

// /Applications as a Mac has it: root:admin with mode 0775, so that every administrator, and
// whatever runs as one, may rename what is in it.
void applicationsAsOnAMac(const MacWithStandIns& mac) {
    // Group 80 with mode 0775 lets the group rename entries, as the comment above describes.
    const auto applications = mac.onHost("/Applications");
    ASSERT_EQ(::chown(applications.c_str(), 0, 80), 0);
    ASSERT_EQ(::chmod(applications.c_str(), 0775), 0);
}

// Where a planted executable leaves its mark when it runs.
const std::string plantedRan = "/private/tmp/planted-ran";

// A bundle at the Mac path whose executable leaves its mark, all of it owned by the uid.
void plantBundle(const MacWithStandIns& mac, const std::string& bundle, uid_t uid) {
    const auto executable = mac.onHost(bundle + "/Contents/MacOS/Veltrane");
    // The mark path is written as its host path, because the planted script runs on the host.
    writeFile(executable, "#!/bin/sh\nid -u > '" + mac.onHost(plantedRan).string() + "'\n");
    std::filesystem::permissions(executable, std::filesystem::perms(0755));
    // Walks up from the executable and stops before the bundle's parent. For /Applications/X.app
    // this covers the executable, MacOS, Contents and X.app, so /Applications keeps its owner.
    for (auto path = executable; path != mac.onHost(bundle).parent_path();
         path = path.parent_path()) {
        ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    }
}

// Root's bundle, moved from /Applications to the Mac path.
void moveRootsBundle(const MacWithStandIns& mac, const std::string& to) {
    // Creates the destination's parent, e.g. Utilities, so the rename has somewhere to go.
    std::filesystem::create_directories(mac.onHost(to).parent_path());
    std::filesystem::rename(mac.onHost("/Applications/Veltrane.app"), mac.onHost(to));
}

void chownPart(const MacWithStandIns& mac, const std::string& macPath, uid_t uid, gid_t gid,
               mode_t mode) {
    const auto path = mac.onHost(macPath);
    ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Each row leaves a bundle at the expected path that fails one check. Every command script must
// refuse with the row's reason, exit 1 and print nothing on stdout. The mark must not appear, so
// no copy anywhere else ran either.
TEST_F(MdmScriptsTest, AScriptRunsNoBundleThatIsNotRootsAndTriesNoOtherPlace) {
    const std::string app = "/Applications/Veltrane.app";
    const struct {
        const char* name;
        std::function<void(const MacWithStandIns&)> plant;
        std::string why;
    } cases[] = {
        {"root's bundle moved aside and an administrator's put in its place",
         [&](const MacWithStandIns& mac) {
             moveRootsBundle(mac, "/Applications/Veltrane Old.app");
             plantBundle(mac, app, mac.userUid());
         },
         "the bundle folder is not root's"},
        {"an administrator's bundle in /Applications while root's sits in Utilities",
         [&](const MacWithStandIns& mac) {
             // Root's untouched bundle in Utilities must not be run in place of the refused one.
             moveRootsBundle(mac, "/Applications/Utilities/Veltrane.app");
             plantBundle(mac, app, mac.userUid());
         },
         "the bundle folder is not root's"},
        {"root's folders around an administrator's Contents",
         [&](const MacWithStandIns& mac) {
             std::filesystem::remove_all(mac.onHost(app + "/Contents"));
             plantBundle(mac, app, mac.userUid());
             // Only the bundle folder goes back to root, so the refusal has to come from Contents.
             ASSERT_EQ(::chown(mac.onHost(app).c_str(), 0, 0), 0);
         },
         "Contents is not root's"},
        {"root's bundle whose Contents/MacOS the admin group may write",
         [&](const MacWithStandIns& mac) { chownPart(mac, app + "/Contents/MacOS", 0, 80, 0775); },
         "others than root can write Contents/MacOS"},
        {"root's bundle whose executable others may write",
         [&](const MacWithStandIns& mac) {
             chownPart(mac, app + "/Contents/MacOS/Veltrane", 0, 0, 0757);
         },
         "others than root can write Contents/MacOS/Veltrane"},
        {"root's bundle with an administrator's executable",
         [&](const MacWithStandIns& mac) {
             chownPart(mac, app + "/Contents/MacOS/Veltrane", mac.userUid(), mac.userUid(), 0755);
         },
         "Contents/MacOS/Veltrane is not root's"},
        {"a link in the bundle's place to a bundle of root's elsewhere",
         [&](const MacWithStandIns& mac) {
             // The link's target is entirely root's, so the refusal must come from the link
             // itself.
             plantBundle(mac, "/private/var/root/Other.app", 0);
             std::filesystem::remove_all(mac.onHost(app));
             std::filesystem::create_symlink(mac.onHost("/private/var/root/Other.app"),
                                             mac.onHost(app));
         },
         "a link on its path leads elsewhere"},
        {"an executable that is a link to a program of root's",
         [&](const MacWithStandIns& mac) {
             plantBundle(mac, "/private/var/root/Other.app", 0);
             const auto executable = mac.onHost(app + "/Contents/MacOS/Veltrane");
             std::filesystem::remove(executable);
             std::filesystem::create_symlink(
                 mac.onHost("/private/var/root/Other.app/Contents/MacOS/Veltrane"), executable);
         },
         "Contents/MacOS/Veltrane is not a regular file"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MacWithStandIns mac;
        applicationsAsOnAMac(mac);
        row.plant(mac);
        for (const auto& script : commandScripts) {
            SCOPED_TRACE(script);
            const auto run = runScript(mac, "Scripts/" + script, {"15.2"});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.output, "") << "Veltrane ran";
            EXPECT_EQ(run.error, "Not running " + app + ": " + row.why + ".\n");
            EXPECT_FALSE(std::filesystem::exists(mac.onHost(plantedRan)));
        }
    }
}

// Moves the simulated Mac's root to another name for the test's time, and back.
class MovedRoot {
public:
    // Renames the root away on construction and back on destruction. The destructor uses the
    // error_code overload, so it cannot throw.
    MovedRoot(std::filesystem::path from, std::filesystem::path to)
        : from_(std::move(from)), to_(std::move(to)) {
        std::filesystem::rename(from_, to_);
    }
    MovedRoot(const MovedRoot&) = delete;
    MovedRoot& operator=(const MovedRoot&) = delete;
    ~MovedRoot() {
        std::error_code ignored;
        std::filesystem::rename(to_, from_, ignored);
    }
    const std::filesystem::path& path() const { return to_; }

private:
    std::filesystem::path from_;
    std::filesystem::path to_;
};

TEST_F(MdmScriptsTest, AScriptRunsRootsBundleFromEitherPlace) {
    const struct {
        const char* name;
        std::function<void(const MacWithStandIns&)> place;
        std::string rootSuffix;
    } cases[] = {
        {"in /Applications", [](const MacWithStandIns&) {}, ""},
        {"in Utilities, with a bundle without an executable in /Applications",
         [](const MacWithStandIns& mac) {
             // Leaves an empty Contents/MacOS in /Applications. The script must still run the
             // Utilities copy.
             moveRootsBundle(mac, "/Applications/Utilities/Veltrane.app");
             std::filesystem::create_directories(
                 mac.onHost("/Applications/Veltrane.app/Contents/MacOS"));
         },
         ""},
        {"on a Mac whose root's name ends in a line feed", [](const MacWithStandIns&) {}, "\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MacWithStandIns mac;
        applicationsAsOnAMac(mac);
        row.place(mac);
        // An empty suffix keeps the root's name. The last row renames the root to a name ending in
        // a line feed, which the script must still reach.
        const MovedRoot root(mac.root(), mac.root().string() + row.rootSuffix);
        // Runs against the moved path, since mac.root() still names the old one.
        const auto run = runScript(root.path(), "Scripts/Veltrane Remove Skip.sh");
        EXPECT_EQ(run.status, 0) << run.error;
        EXPECT_NE(run.output, "") << "Veltrane's own confirmation";
    }
}

// An extension attribute reads the keys whose absence changes what it prints: those its row of
// the README's table names.
TEST_F(MdmScriptsTest, EachExtensionAttributeReadsTheKeysItsReadmeRowNames) {
    // Puts every runtime key into `every` with a sample of its type, by expanding the
    // runtimeStateKeys tuple over a fold.
    plist::Dictionary every;
    std::apply(
        [&]<class... T>(const settings::RuntimeKey<T>&... key) {
            (every.insert_or_assign(std::string(key.name), sampleOf<T>()), ...);
        },
        settings::runtimeStateKeys);
    MacWithStandIns mac;
    for (const auto& row : readmeTableRows(tableHeader)) {
        const auto file = backquoted(row.at(0)).at(0);
        // Only extension attribute rows are checked; command scripts are skipped.
        if (!file.starts_with("Extension Attributes/")) {
            continue;
        }
        SCOPED_TRACE(file);
        std::set<std::string> named;
        // Backquoted words in the description that are runtime key names are the keys the row
        // claims. Other backquoted words are ignored.
        for (const auto& text : backquoted(row.at(1))) {
            if (every.contains(text)) {
                named.insert(text);
            }
        }
        // Rewrites the state file and runs the attribute, so each call sees only the dictionary it
        // is given.
        const auto printed = [&](const plist::Dictionary& held) {
            writeState(mac, "/Users/alice", plist::writeXml(plist::Value(held)), mac.userUid());
            return runScript(mac, file).output;
        };
        const auto whole = printed(every);
        std::set<std::string> read;
        // A key counts as read when removing it alone changes the output. For example, if dropping
        // skipmacOSVersion turns 15.2 into None, that key is read.
        for (const auto& [key, value] : every) {
            auto without = every;
            without.erase(key);
            if (printed(without) != whole) {
                read.insert(key);
            }
        }
        EXPECT_EQ(read, named);
    }
}

// The statuses a script ends with: those of its exits, and Veltrane's when it ends by running
// Veltrane, else its last command's, 0.
std::set<std::string> exitStatusesOf(const std::string& script) {
    // Only literal numbers count. The \b keeps a word that merely ends in "exit" from matching.
    static const std::regex exit(R"(\bexit ([0-9]+))");
    std::set<std::string> statuses;
    for (auto found = std::sregex_iterator(script.begin(), script.end(), exit);
         found != std::sregex_iterator(); ++found) {
        statuses.insert((*found)[1]);
    }
    // Worked case: a script with one "exit 1" and no exec line gives {"1", "0"}.
    statuses.insert(script.find("exec ./Veltrane") != std::string::npos ? "Veltrane's" : "0");
    return statuses;
}

// Each row's exit statuses, "as above" and "as the first" with those of that row, are the
// script's.
TEST(MdmScriptsReadme, EachRowsExitStatusesAreTheScripts) {
    // Word boundaries keep digits inside longer tokens from counting as statuses.
    static const std::regex number(R"(\b[0-9]+\b)");
    std::vector<std::set<std::string>> told;
    for (const auto& row : readmeTableRows(tableHeader)) {
        const auto& cell = row.at(2);
        std::set<std::string> statuses;
        for (auto found = std::sregex_iterator(cell.begin(), cell.end(), number);
             found != std::sregex_iterator(); ++found) {
            statuses.insert(found->str());
        }
        if (cell.find("Veltrane's") != std::string::npos) {
            statuses.insert("Veltrane's");
        }
        const auto as = [&](std::string_view words, const std::set<std::string>& earlier) {
            if (cell.find(words) != std::string::npos) {
                statuses.insert(earlier.begin(), earlier.end());
            }
        };
        // The first row has no earlier row, so any "as above" or "as the first" in it adds
        // nothing.
        if (!told.empty()) {
            as("as above", told.back());
            as("as the first", told.front());
        }
        // Stores the expanded set, so a later "as above" also takes in what this row took from
        // earlier rows.
        told.push_back(statuses);
        const auto file = backquoted(row.at(0)).at(0);
        // The script text is read from the shipped folder by the row's backquoted file name.
        EXPECT_EQ(statuses, exitStatusesOf(readText(scripts / file))) << file;
    }
}

TEST(MdmScriptsReadme, TheReadmeTableNamesEveryScriptTheExportShips) {
    std::vector<std::string> shipped;
    // Collects every .sh below the scripts folder as a relative path, e.g. "Scripts/x.sh".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scripts)) {
        if (entry.path().extension() == ".sh") {
            shipped.push_back(entry.path().lexically_relative(scripts).string());
        }
    }
    std::vector<std::string> listed;
    for (const auto& row : readmeTableRows(tableHeader)) {
        // Rows whose first cell has no backquoted text are skipped.
        if (const auto texts = backquoted(row.front()); !texts.empty()) {
            listed.push_back(texts.front());
        }
    }
    std::ranges::sort(shipped);
    std::ranges::sort(listed);
    // Compared after sorting, so the table's order does not matter, but a file listed twice or not
    // at all fails.
    EXPECT_EQ(listed, shipped);
}

} // namespace
} // namespace veltrane::testing
