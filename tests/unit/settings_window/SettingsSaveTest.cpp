#include "settings_window/model/SettingsSave.hpp"

#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "testkit/InProcessMac.hpp"
#include "testkit/SettingsFiles.hpp"
#include "unit/settings_window/MissingControls.hpp"
#include "unit/settings_window/SaveRecorder.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace veltrane::settings_window {
namespace {

using namespace std::chrono_literals;
using settings::AppSettings;

const std::string userSettings =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";

class SettingsSave : public ::testing::Test {
public:
    // Writes the settings as alice's file and presents what the loader reads back.
    void open(const AppSettings& settings, const std::string& path = userSettings) {
        testing::writeSettings(file(path), settings);
        auto loaded = settings::AppSettingsLoader(platform).decodeSettingsPlist(path);
        model.present(std::get<settings::LoadedSettings>(std::move(loaded)));
    }
    void save(testing::SaveRecorder& window) {
        saveSettings(model, platform, window.handlers);
        window.settle();
    }
    std::filesystem::path file(const std::string& path = userSettings) { return mac.onHost(path); }
    AppSettings reloaded() {
        auto loaded = settings::AppSettingsLoader(platform).decodeSettingsPlist(userSettings);
        return std::get<settings::LoadedSettings>(loaded).settings;
    }
    std::vector<std::string> logged(std::string_view marker) {
        std::vector<std::string> lines;
        for (auto& line : mac.log.entries()) {
            if (line.starts_with(marker)) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    testing::InProcessMac mac;
    platform::Platform platform = mac.platform();
    SettingsWindowModel model{platform, testing::failOnMissingControl};
    AppSettings defaults = settings::defaultSettings(plist::Date{800'000'000});
};

TEST_F(SettingsSave, APlainSaveWritesTheSettingsTheControlsHoldAndClosesTheWindow) {
    open(defaults);
    std::filesystem::permissions(file(), std::filesystem::perms(0640));
    testing::SaveRecorder window;
    save(window);
    EXPECT_EQ(reloaded(), *model.collect());
    EXPECT_EQ(std::filesystem::status(file()).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(window.out.str(), "✅ Settings saved to plist at " + userSettings + "\n");
    EXPECT_TRUE(window.closed);
    EXPECT_TRUE(window.failures.empty());
    window.runQueued();
    EXPECT_EQ(window.posts, 0);
    EXPECT_FALSE(window.terminated);
}

TEST_F(SettingsSave, WhatTheControlsDidNotChangeIsWrittenBackAsLoaded) {
    auto loaded = defaults;
    loaded.Main_Settings.front().enforceUpdateOnDay = 400;
    loaded.Main_Settings.front().enrollmentGracePeriodDays = (std::int64_t{1} << 32) + 5;
    loaded.Main_Settings.front().dailyRunTime = "25:00";
    loaded.Nudge_Settings.front().optionalFeatures.blockedApplicationBundleIDs =
        "com.apple.Terminal";
    open(loaded);
    testing::SaveRecorder window;
    save(window);
    const auto saved = reloaded();
    EXPECT_EQ(saved.main().enforceUpdateOnDay, 400);
    EXPECT_EQ(saved.main().enrollmentGracePeriodDays, (std::int64_t{1} << 32) + 5);
    EXPECT_EQ(saved.main().dailyRunTime, "25:00");
    EXPECT_EQ(saved.nudge().optionalFeatures.blockedApplicationBundleIDs, "com.apple.Terminal");
}

TEST_F(SettingsSave, AChangedGracePeriodOrMajorModeSwitchQueuesOneCheckEach) {
    const struct {
        const char* name;
        bool gracePeriod;
        bool majorMode;
        std::vector<std::string> logged;
    } cases[] = {
        {"neither", true, false, {}},
        {"Major Mode on",
         true,
         true,
         {"🔁 enableMajorMode toggled (false → true) — scheduling post-save runOnce"}},
        {"both off, the grace period first",
         false,
         true,
         {"🔁 enableEnrollmentGracePeriod toggled (true → false) — scheduling post-save runOnce",
          "🔁 enableMajorMode toggled (true → false) — scheduling post-save runOnce"}},
    };
    for (const auto& c : cases) {
        auto loaded = defaults;
        loaded.Major_Settings.front().enableMajorMode = c.logged.size() == 2;
        open(loaded);
        model.registry().find<CheckboxModel>("enableEnrollmentGracePeriod")->checked =
            c.gracePeriod;
        model.registry().find<CheckboxModel>("major_enableMajorMode")->checked =
            c.logged.size() == 2 ? !c.majorMode : c.majorMode;
        mac.log.clear();
        testing::SaveRecorder window;
        save(window);
        EXPECT_EQ(logged("🔁"), c.logged) << c.name;
        EXPECT_EQ(window.posts, 0) << c.name << ": posted before the save returned";
        window.runQueued();
        EXPECT_EQ(window.posts, static_cast<int>(c.logged.size())) << c.name;
    }
}

TEST_F(SettingsSave, AnAbsentMajorModeSwitchCountsAsOff) {
    auto loaded = defaults;
    loaded.Major_Settings.front().enableMajorMode.reset();
    open(loaded);
    testing::SaveRecorder window;
    save(window);
    EXPECT_TRUE(logged("🔁").empty());
}

// Writes no more than `bytes` into any file while it lives, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit before_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(SettingsSave, AFailedWriteKeepsTheFileTheWindowAndTheLaunchAgentAndSaysWhy) {
    const struct {
        const char* name;
        std::function<void(SettingsSave&)> prepare;
        std::string cause; // the start of it
    } cases[] = {
        {"a full disk", [](SettingsSave&) {}, "cannot write "},
        // Root may write any file, so the case needs another user.
        {"a read-only file",
         [](SettingsSave& test) {
             std::filesystem::permissions(test.file(), std::filesystem::perms(0444));
         },
         ::geteuid() == 0 ? "" : "cannot write " + userSettings + ": Permission denied"},
        {"a text the XML format cannot hold",
         [](SettingsSave& test) {
             test.model.registry().find<TextModel>("companyName")->text =
                 std::string("Dor\0vik", 7);
         },
         "the settings cannot be written as a property list that reads back: "},
    };
    for (const auto& c : cases) {
        if (c.cause.empty()) {
            continue;
        }
        open(defaults);
        std::filesystem::permissions(file(), std::filesystem::perms(0644));
        const auto before = testing::readText(file());
        model.registry().find<CheckboxModel>("enableVeltraneLaunchAgent")->checked = true;
        model.registry().find<CheckboxModel>("enableEnrollmentGracePeriod")->checked = false;
        c.prepare(*this);
        testing::SaveRecorder window;
        {
            const auto limit = std::string(c.name) == "a full disk"
                                   ? std::optional<FileSizeLimit>(std::in_place, 512)
                                   : std::nullopt;
            save(window);
        }
        EXPECT_EQ(testing::readText(file()), before) << c.name;
        ASSERT_EQ(window.failures.size(), 1u) << c.name;
        EXPECT_EQ(window.failures[0].first, "Could Not Save Settings");
        EXPECT_TRUE(window.failures[0].second.starts_with(c.cause)) << window.failures[0].second;
        EXPECT_EQ(window.out.str(),
                  "❌ Failed to save settings: " + window.failures[0].second + "\n");
        EXPECT_FALSE(window.closed) << c.name;
        window.runQueued();
        EXPECT_EQ(window.posts, 0) << c.name;
        EXPECT_FALSE(std::filesystem::exists(
            mac.onHost("/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist")))
            << c.name;
        const auto folder = file().parent_path();
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().filename(), file().filename()) << "left behind";
        }
        std::filesystem::permissions(file(), std::filesystem::perms(0644));
    }
}

TEST_F(SettingsSave, InManagedModeNothingIsWrittenEvenWhenCalledDirectly) {
    const std::string managed = "/Library/Managed Preferences/com.dorvik.veltrane.settings.plist";
    open(defaults, managed);
    const auto before = testing::readText(file(managed));
    model.registry().find<TextModel>("companyName")->text = "Edited";
    testing::SaveRecorder window;
    save(window);
    EXPECT_EQ(testing::readText(file(managed)), before);
    EXPECT_EQ(window.out.str(), "");
    EXPECT_FALSE(window.closed);
}

} // namespace
} // namespace veltrane::settings_window
