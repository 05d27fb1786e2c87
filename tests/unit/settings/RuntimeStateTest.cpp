/*
 * Tests RuntimeStateStore, the per-user runtime property list in a user's Preferences folder:
 * version normalisation and skip matching, reads, writers that change only their own keys,
 * unreadable files moved aside, removal of stale temporaries, concurrent writers under the lock,
 * and root writing into alice's home. Each test builds a MacWithStore for one acting uid, 0 for
 * root or 501 for alice, plants files through the host path of the simulated Mac, then compares
 * the file's bytes and the log's lines with what is expected. Writes and reads name the user whose
 * file is meant, which can differ from the acting one.
 */
#include "settings/RuntimeState.hpp"

#include "platform/Files.hpp"
#include "plist/Codec.hpp"
#include "testkit/InProcessMac.hpp"
#include "testkit/WaitUntil.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltrane::settings {
namespace {

namespace fs = std::filesystem;
using plist::Dictionary;
using plist::Value;
using testing::InProcessMac;
using testing::readText;
using testing::writeFile;

// The Mac path of alice's runtime file; the lock beside it is the same name plus ".lock".
const std::string alicePlist = "/Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist";
const std::string aliceLock = alicePlist + ".lock";

// A simulated Mac and the store over it, as a process acting as actingUid sees them.
struct MacWithStore {
    // mac is declared first, so it exists before platform and store are built from it.
    explicit MacWithStore(uid_t actingUid) : mac(actingUid) {}
    fs::path aliceFile() const { return mac.onHost(alicePlist); }
    void putAlice(const Value& state) const { writeFile(aliceFile(), plist::writeXml(state)); }

    InProcessMac mac;
    platform::Platform platform = mac.platform();
    RuntimeStateStore store{platform};
};

// Turns both an empty list and a one-line list into the same vector type, so a conditional
// expression can choose between them.
std::vector<std::string> lines(std::initializer_list<std::string> entries) {
    return entries;
}

// Missing parts become "0" up to three parts and empty parts are dropped (".14." gives 14.0.0,
// "..." gives 0.0.0), while the parts stay text, so leading zeros, spaces and letters are kept;
// more than three parts stay as they are, less a trailing empty one.
TEST(NormalizeVersion, PadsToThreePartsAndLeavesThePartsAsText) {
    const std::pair<std::string, std::string> cases[] = {
        {"14.1", "14.1.0"},        {"15", "15.0.0"},
        {"14.1.2", "14.1.2"},      {"", "0.0.0"},
        {"...", "0.0.0"},          {"14..1", "14.1.0"},
        {".14.", "14.0.0"},        {"14.01", "14.01.0"},
        {" 14.1 ", " 14.1 .0"},    {"14.1.2.3", "14.1.2.3"},
        {"14.1.2.3.", "14.1.2.3"}, {"beta", "beta.0.0"},
    };
    for (const auto& [version, normalized] : cases) {
        EXPECT_EQ(normalizeVersion(version), normalized) << "'" << version << "'";
    }
}

// Root acts (uid 0) but asks about alice's file; "14.1" matches "14.1.0" once padded, while
// "14.01" does not match "14.1"; an empty skip, a number, or no file never matches, not even an
// empty or "0.0.0" target.
TEST(IsVersionSkipped, MatchesTheNormalizedSkipVersionOnly) {
    const struct {
        const char* name;
        std::optional<Value> skip;
        std::string target;
        bool skipped;
    } cases[] = {
        {"padded to the target", "14.1", "14.1.0", true},
        {"another patch", "14.1", "14.1.1", false},
        {"a major alone", "15", "15.0.0", true},
        {"leading zeros are text", "14.01", "14.1", false},
        {"an empty skip, even for 0.0.0", "", "0.0.0", false},
        {"an empty skip and target", "", "", false},
        {"a number is no skip", Value(15), "15", false},
        {"no file", std::nullopt, "14.1", false},
    };
    for (const auto& [name, skip, target, skipped] : cases) {
        SCOPED_TRACE(name);
        MacWithStore mac(0);
        if (skip) {
            mac.putAlice(Dictionary{{"skipmacOSVersion", *skip}});
        }
        EXPECT_EQ(mac.store.isVersionSkipped(target, "alice"), skipped);
        // Only a match logs, one line quoting the skip as its file holds it and the target as
        // given.
        const auto text = skip && skip->as<std::string>() ? *skip->as<std::string>() : "";
        EXPECT_EQ(mac.mac.log.entries(), skipped ? lines({"⏭️  isVersionSkipped: '" + text +
                                                          "' matches target '" + target + "'"})
                                                 : lines({}));
    }
}

// The store reads the file of the acting process's own user, uid 501 being alice; an empty string
// or a number reads as no skip.
TEST(ReadSkipVersion, IsTheProcessUsersNonEmptyString) {
    const struct {
        const char* name;
        std::optional<Value> skip;
        std::optional<std::string> read;
    } cases[] = {
        {"a version", "14.1", "14.1"},
        {"empty", "", std::nullopt},
        {"a number", Value(14), std::nullopt},
        {"no file", std::nullopt, std::nullopt},
    };
    for (const auto& [name, skip, read] : cases) {
        SCOPED_TRACE(name);
        MacWithStore alice(501);
        if (skip) {
            alice.putAlice(Dictionary{{"skipmacOSVersion", *skip}});
        }
        EXPECT_EQ(alice.store.readSkipVersionForCurrentUser(), read);
    }
    MacWithStore root(0);
    root.putAlice(Dictionary{{"skipmacOSVersion", "14.1"}});
    // Root's own file lies in /var/root, so alice's skip is not seen.
    EXPECT_EQ(root.store.readSkipVersionForCurrentUser(), std::nullopt) << "alice's is not root's";
}

// A first write holds only the three keys of this writer, in the key order writeXml gives the
// dictionary, and logs one line.
TEST(RuntimeState, AFirstWriteCreatesJustTheWritersKeysAsXml) {
    MacWithStore alice(501);
    alice.store.writeUpdateStatus("alice",
                                  {.available = true, .version = "15.2", .daysRemaining = 7});
    EXPECT_EQ(readText(alice.aliceFile()),
              plist::writeXml(Dictionary{
                  {"daysRemaining", 7}, {"updateAvailable", true}, {"updateVersion", "15.2"}}));
    EXPECT_EQ(alice.mac.log.entries(),
              lines({"📊 Updated update status in plist | available: true | version: 15.2 | "
                     "daysRemaining: 7"}));
}

TEST(RuntimeState, EachWriterChangesOnlyItsOwnKeys) {
    using namespace std::chrono;
    MacWithStore alice(501);
    // A fixed clock gives LastRun a known text: UTC to the second, with the 789 milliseconds
    // dropped.
    alice.mac.clock.set(sys_days{year{2026} / 7 / 2} + hours(8) + minutes(15) + seconds(9) +
                        milliseconds(789));
    // The skip, the date and the unknown nested key belong to no writer below and must be kept as
    // they are; updateAvailable, not a boolean here, belongs to the update status writer and is
    // replaced.
    Dictionary state{
        {"skipmacOSVersion", "14.1"},
        {"scheduledRunsDisabledUntil", plist::Date{804'000'000}},
        {"updateAvailable", "not a boolean"},
        {"com.example.unknown", Dictionary{{"nested", plist::Array{1, "two"}}}},
    };
    alice.putAlice(state);

    alice.store.writeLastRun("alice");
    state.insert_or_assign("LastRun", "2026-07-02T08:15:09Z");
    // After each write the whole file equals the expected dictionary written as XML, so no key is
    // lost or reordered.
    EXPECT_EQ(readText(alice.aliceFile()), plist::writeXml(state));

    alice.store.writeCurrentMode("deferral", "alice");
    alice.store.writeUpdateStatus("alice",
                                  {.available = false, .version = "15.1", .daysRemaining = -3});
    state.insert_or_assign("currentMode", "deferral");
    state.insert_or_assign("updateAvailable", false);
    state.insert_or_assign("updateVersion", "15.1");
    state.insert_or_assign("daysRemaining", -3);
    EXPECT_EQ(readText(alice.aliceFile()), plist::writeXml(state));
    EXPECT_EQ(alice.mac.log.entries(),
              lines({"📅 Updated lastRun in plist: 2026-07-02T08:15:09Z",
                     "ℹ️  currentMode set to 'deferral'",
                     "📊 Updated update status in plist | available: false | version: 15.1 | "
                     "daysRemaining: -3"}));
}

// The old bytes stay beside the new file for the administrator, named by the moment of the move.
TEST(RuntimeState, AFileThatIsNoDictionaryIsMovedAsideBeforeTheWritersKeysGoIn) {
    // Five kinds of file that are no readable dictionary: plain text, nothing, XML cut in half, an
    // array root, and a file one maxRuntimeStateBytes longer than a good one.
    const auto whole = plist::writeXml(Dictionary{{"skipmacOSVersion", "14.1"}});
    const std::pair<const char*, std::string> cases[] = {
        {"text", "not a plist"},
        {"empty", ""},
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"an array", plist::writeXml(plist::Array{"skipmacOSVersion", "14.1"})},
        {"over the size limit", whole + std::string(maxRuntimeStateBytes, ' ')},
    };
    // The name aside carries the moment of the move as the simulated clock gives it, which is the
    // same in every case.
    const auto aside = alicePlist + ".unreadable-20260702T081500Z";
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        MacWithStore alice(501);
        writeFile(alice.aliceFile(), text);
        // A read of such a file gives an empty state and logs nothing; the move is logged only at
        // the first write.
        EXPECT_TRUE(alice.store.read("alice").empty());
        alice.store.writeCurrentMode("silent", "alice");
        // The second write finds the file the first one made and is not moved aside again.
        alice.store.writeCurrentMode("loud", "alice");
        EXPECT_EQ(readText(alice.aliceFile()),
                  plist::writeXml(Dictionary{{"currentMode", "loud"}}));
        EXPECT_EQ(readText(alice.mac.onHost(aside)), text);
        EXPECT_EQ(
            alice.mac.log.entries(),
            lines({"⚠️  Moved the unreadable runtime plist " + alicePlist + " aside to " +
                       aside + "; the state starts empty",
                   "ℹ️  currentMode set to 'silent'", "ℹ️  currentMode set to 'loud'"}));
    }
}

// Each new unreadable file is moved aside under the same moment, so a taken name gets "-2", then
// "-3", and no earlier copy is overwritten.
TEST(RuntimeState, TheNamesAsideNeverReplaceOneAnother) {
    MacWithStore alice(501);
    for (const auto* text : {"first", "second", "third"}) {
        writeFile(alice.aliceFile(), text);
        alice.store.writeCurrentMode("silent", "alice");
    }
    const auto aside = alice.mac.onHost(alicePlist + ".unreadable-20260702T081500Z");
    EXPECT_EQ(readText(aside), "first");
    EXPECT_EQ(readText(aside.string() + "-2"), "second");
    EXPECT_EQ(readText(aside.string() + "-3"), "third");
}

// A writer that was killed leaves its temporary file; the next one under the lock removes it.
TEST(RuntimeState, AWriterRemovesTheTemporariesThatKilledWritersLeft) {
    MacWithStore alice(501);
    const auto folder = alice.aliceFile().parent_path();
    // A stale temporary is the plist's name after a dot, then a number, then ".tmp"; a non-numeric
    // middle, another plist's name or an unrelated name marks a file that is left alone.
    const std::vector<std::string> stale{".com.dorvik.veltrane-runtime.plist.123456.tmp",
                                         ".com.dorvik.veltrane-runtime.plist.9.tmp"};
    const std::vector<std::string> others{".com.dorvik.veltrane-runtime.plist.x1.tmp",
                                          ".other.plist.123456.tmp", "notes.tmp"};
    for (const auto& name : stale) {
        writeFile(folder / name, "half");
    }
    for (const auto& name : others) {
        writeFile(folder / name, "mine");
    }
    alice.store.writeCurrentMode("silent", "alice");
    for (const auto& name : stale) {
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    }
    for (const auto& name : others) {
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
}

// With the Preferences folder gone the write creates nothing, and its one log line names the keys
// it failed to write, the path, and the system's error text.
TEST(RuntimeState, AMissingPreferencesFolderIsNotCreatedAndTheWriteToldAsFailed) {
    MacWithStore alice(501);
    const auto library = alice.mac.onHost("/Users/alice/Library");
    fs::remove(library / "Preferences");
    alice.store.writeUpdateStatus("alice",
                                  {.available = true, .version = "15.2", .daysRemaining = 7});
    EXPECT_TRUE(fs::is_empty(library));
    EXPECT_EQ(alice.mac.log.entries(),
              lines({"❌ Failed to write updateAvailable, updateVersion, daysRemaining to " +
                     alicePlist + ": No such file or directory"}));
}

// Root finds alice's home in the user database of the simulated Mac and root's in /var/root, while
// bob, unknown there, gets /Users/bob; once bob's folder exists a write and a read for him work.
TEST(RuntimeState, TheHomeComesFromTheUserDatabaseElseUsers) {
    MacWithStore root(0);
    EXPECT_EQ(root.store.runtimePlistPath("alice"), alicePlist);
    EXPECT_EQ(root.store.runtimePlistPath("root"),
              "/var/root/Library/Preferences/com.dorvik.veltrane-runtime.plist");
    EXPECT_EQ(root.store.runtimePlistPath("bob"),
              "/Users/bob/Library/Preferences/com.dorvik.veltrane-runtime.plist");

    fs::create_directories(root.mac.onHost("/Users/bob/Library/Preferences"));
    root.store.writeCurrentMode("silent", "bob");
    EXPECT_EQ(root.store.read("bob"), (Dictionary{{"currentMode", "silent"}}));
}

// Writers in separate processes and on threads of this one, as the command line and the agent's
// runs write, each counting up its own key: a lost update would leave some count short.
// Meanwhile every read of the file must find a whole property list. An update that found the file
// locked for longer than the store waits wrote nothing and is made again: the other writers keep
// the lock almost all the time, for seconds on a busy machine, and the store waits only 10 s.
TEST(RuntimeState, ConcurrentWritersLoseNoUpdateAndReadersSeeWholeFiles) {
    // Four processes and two threads, each counting its own key up 100 times.
    constexpr int processes = 4;
    constexpr int threads = 2;
    constexpr std::int64_t rounds = 100;
    MacWithStore alice(501);
    alice.putAlice(Dictionary{{"com.example.unknown", "kept"}});
    // Each round is one update that adds 1 to the writer's key; only a lock timeout (EWOULDBLOCK)
    // is retried, until testing::patience has passed since the round began, and any other failure
    // ends the writer with false.
    const auto countUp = [&alice](int writer) {
        const auto key = "writer" + std::to_string(writer);
        const auto countOne = [&](Dictionary& state) {
            const auto count = plist::valueOf<std::int64_t>(state, key);
            state.insert_or_assign(key, count.value_or(0) + 1);
        };
        for (std::int64_t round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            auto updated = alice.store.update("alice", countOne);
            while (!updated && updated.error().code == EWOULDBLOCK &&
                   std::chrono::steady_clock::now() - start < testing::patience) {
                updated = alice.store.update("alice", countOne);
            }
            if (!updated) {
                return false;
            }
        }
        return true;
    };

    // The processes first: a process that runs threads cannot fork safely.
    std::vector<pid_t> running;
    for (int writer = 0; writer < processes; ++writer) {
        // A child runs its writer and leaves through _exit with 0 or 1, so it runs no destructors
        // or test teardown of the parent's copy.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::_exit(countUp(writer) ? 0 : 1);
        }
        running.push_back(child);
    }
    // Each thread counts this down when done, so the reading loop below knows when the threads
    // have finished.
    std::atomic<int> threadsWriting = threads;
    std::atomic<int> threadFailures = 0;
    std::vector<std::thread> writing;
    for (int writer = processes; writer < processes + threads; ++writer) {
        writing.emplace_back([&, writer] {
            threadFailures += countUp(writer) ? 0 : 1;
            --threadsWriting;
        });
    }

    int reads = 0;
    int broken = 0;
    // The main thread reads the file as long as any writer runs; a read that fails, does not parse
    // or is no dictionary counts as broken.
    while (!running.empty() || threadsWriting > 0) {
        const auto data = platform::readFile(alice.aliceFile());
        const auto root = data ? plist::parse(*data) : Expected<Value>(data.error());
        ++reads;
        broken += root && root->is<Dictionary>() ? 0 : 1;
        std::erase_if(running, [](pid_t child) {
            int status = 0;
            // With WNOHANG a running child is not waited for; a child that has ended is checked
            // for exit status 0 and dropped from the list.
            if (::waitpid(child, &status, WNOHANG) != child) {
                return false;
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
            return true;
        });
    }
    for (auto& thread : writing) {
        thread.join();
    }
    EXPECT_EQ(threadFailures, 0) << "a writing thread failed";
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";

    // The final file holds the untouched key and every writer's count equal to rounds, which is
    // true only if no update was lost.
    Dictionary expected{{"com.example.unknown", "kept"}};
    for (int writer = 0; writer < processes + threads; ++writer) {
        expected.insert_or_assign("writer" + std::to_string(writer), rounds);
    }
    EXPECT_EQ(readText(alice.aliceFile()), plist::writeXml(expected));
}

// Root writes alice's file in both cases, and the file and its lock must belong to uid 501 and
// group 20; a file root left with mode 0600 keeps that mode and both its keys.
TEST(RootWritingForAlice, WhatIsWrittenBelongsToAlice) {
    const struct {
        const char* name;
        bool leftByRoot; // a file root wrote earlier, with its own mode
    } cases[] = {{"a new file", false}, {"a file root left behind", true}};
    for (const auto& [name, leftByRoot] : cases) {
        SCOPED_TRACE(name);
        MacWithStore root(0);
        if (leftByRoot) {
            root.putAlice(Dictionary{{"skipmacOSVersion", "14.1"}});
            fs::permissions(root.aliceFile(), fs::perms(0600));
        }
        root.store.writeCurrentMode("silent", "alice");
        for (const auto& file : {root.aliceFile(), root.mac.onHost(aliceLock)}) {
            struct stat owner {};
            ASSERT_EQ(::stat(file.c_str(), &owner), 0) << file;
            EXPECT_EQ(owner.st_uid, 501u) << file;
            EXPECT_EQ(owner.st_gid, 20u) << file;
        }
        if (leftByRoot) {
            EXPECT_EQ(fs::status(root.aliceFile()).permissions(), fs::perms(0600));
            EXPECT_EQ(root.store.read("alice").size(), 2u);
        }
    }
}

// What a folder holds, named by relative path: files with their text, links with their target.
std::map<std::string, std::string> contentOf(const fs::path& folder) {
    std::map<std::string, std::string> content;
    // The recursive iterator does not follow links to folders, and the link check comes first, so
    // a link is shown by its target, not by what it leads to.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink()) {
            content[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            content[name] = "file " + readText(entry.path());
        } else {
            content[name] = entry.is_directory() ? "folder" : "other";
        }
    }
    return content;
}

// Alice plants something in her home for root's agent to write through. Nothing outside her home
// may change, nor may anything of root's reach her.
TEST(RootWritingForAlice, NothingAlicePlantsIsWrittenThrough) {
    const auto secret = plist::writeXml(Dictionary{{"secret", "root only"}});
    // Three kinds of plant: a symbolic link, a hard link, and a named pipe.
    enum class Plant { link, hardLink, pipe };
    const struct {
        const char* name;
        const char* at; // Mac path of what alice plants
        Plant plant;
        const char* target; // for a link, what it names
    } cases[] = {
        {"Preferences, a link to a root-only folder", "/Users/alice/Library/Preferences",
         Plant::link, "/private/var/db/root-only"},
        {"the home, a link to a folder", "/Users/alice", Plant::link, "/private/var/db/elsewhere"},
        {"the plist, a link to a root-only file", alicePlist.c_str(), Plant::link,
         "/etc/secret.plist"},
        {"the plist, a link to where no file is", alicePlist.c_str(), Plant::link,
         "/etc/new.plist"},
        {"the lock, a link to a root-only file", aliceLock.c_str(), Plant::link,
         "/etc/secret.plist"},
        {"the plist, a hard link to a root-only file", alicePlist.c_str(), Plant::hardLink,
         "/etc/secret.plist"},
        {"the lock, a hard link to a root-only file", aliceLock.c_str(), Plant::hardLink,
         "/etc/secret.plist"},
        {"the plist, a named pipe", alicePlist.c_str(), Plant::pipe, nullptr},
        {"the lock, a named pipe", aliceLock.c_str(), Plant::pipe, nullptr},
    };
    // Each case starts on a new Mac with a root-only file (0600), a root-only folder (0700), and a
    // folder elsewhere shaped like a home with Library/Preferences.
    for (const auto& [name, at, plant, target] : cases) {
        SCOPED_TRACE(name);
        MacWithStore root(0);
        writeFile(root.mac.onHost("/etc/secret.plist"), secret);
        fs::permissions(root.mac.onHost("/etc/secret.plist"), fs::perms(0600));
        fs::create_directories(root.mac.onHost("/private/var/db/root-only"));
        fs::permissions(root.mac.onHost("/private/var/db/root-only"), fs::perms(0700));
        fs::create_directories(root.mac.onHost("/private/var/db/elsewhere/Library/Preferences"));

        const auto planted = root.mac.onHost(at);
        // Whatever stood at the planted path is removed first, so the link or pipe can be made
        // there.
        fs::remove_all(planted);
        switch (plant) {
        case Plant::link:
            // The link names the target's host path, so following it would reach the real
            // root-only file or folder of the simulated Mac.
            fs::create_symlink(root.mac.onHost(target), planted);
            break;
        case Plant::hardLink:
            fs::create_hard_link(root.mac.onHost(target), planted);
            break;
        case Plant::pipe:
            ASSERT_EQ(::mkfifo(planted.c_str(), 0644), 0);
            break;
        }
        // The whole Mac is listed before the update, so the listing after it shows any change
        // anywhere.
        const auto before = contentOf(root.mac.root());

        // The update must fail, and readIfPresent must read nothing from the planted thing.
        const auto written = root.store.update(
            "alice", [](Dictionary& state) { state.insert_or_assign("currentMode", "silent"); });
        EXPECT_FALSE(written);
        EXPECT_EQ(root.store.readIfPresent("alice"), std::nullopt) << "nothing is read";
        auto after = contentOf(root.mac.root());
        // The lock file beside a planted plist is alice's own, created for her.
        std::erase_if(after, [&](const auto& entry) {
            // The only change allowed is a new, empty lock file beside the plist.
            return !before.contains(entry.first) && entry.first.ends_with(".plist.lock") &&
                   entry.second == "file ";
        });
        EXPECT_EQ(after, before);
    }
}

} // namespace
} // namespace veltrane::settings
