// Compiled by the tests once as it is, where each table is written rightly, and once with each of
// the macros below defined, which must fail with its own diagnostic.
#include "engine/UpdateCheck.hpp"
#include "settings/RuntimeKeys.hpp"
#include "settings/SettingsSchema.hpp"

#include <string>

namespace settings = veltrane::settings;
using settings::Field;
using Main = settings::MainSettings;
using Major = settings::MajorSettings;
using veltrane::engine::MajorEngineResult;

// A schema default of another type than its field's.
#if defined(BOOLEAN_DEFAULT_AS_TEXT)
constexpr Field field{"disableNudgeIntegration", &Main::disableNudgeIntegration, "false"};
#elif defined(BOOLEAN_DEFAULT_AS_NUMBER)
constexpr Field field{"disableNudgeIntegration", &Main::disableNudgeIntegration, 2};
#elif defined(NUMBER_DEFAULT_AS_TEXT)
constexpr Field field{"enforceUpdateOnDay", &Main::enforceUpdateOnDay, "5"};
#else
constexpr Field field{"disableNudgeIntegration", &Main::disableNudgeIntegration, false};
static_assert(field.initial == false);
#endif

// A member of a dictionary that its schema leaves out, and a field that fills another field's
// member.
[[maybe_unused]] constexpr auto majorFields = settings::fieldsOf<Major>(
    Field{"enableMajorMode", &Major::enableMajorMode, false},
#if defined(FIELD_OF_ANOTHER_MEMBER)
    Field{"enableNudgeActionUpgradeButton", &Major::enableMajorMode, false},
#else
    Field{"enableNudgeActionUpgradeButton", &Major::enableNudgeActionUpgradeButton, false},
#endif
    Field{"enforceMajorReleaseDate", &Major::enforceMajorReleaseDate,
          settings::DateDefault::Absent},
#if !defined(MEMBER_WITHOUT_FIELD)
    Field{"nudgeActionURL", &Major::nudgeActionURL, std::nullopt},
#endif
    Field{"majorVersionToEnforce", &Major::majorVersionToEnforce, 26},
    Field{"useStartOSInstall", &Major::useStartOSInstall, std::nullopt});

// A runtime key read or written with another type than its own.
inline void useState(veltrane::plist::Dictionary& state) {
    using settings::runtimeKey;
#if defined(KEY_READ_AS_ANOTHER_TYPE)
    const auto days = veltrane::plist::valueOf<std::string>(state, runtimeKey.daysRemaining);
#else
    const auto days = get(state, runtimeKey.daysRemaining);
#endif
#if defined(KEY_WRITTEN_WITH_ANOTHER_TYPE)
    set(state, runtimeKey.updateAvailable, "true");
#else
    set(state, runtimeKey.updateAvailable, days.has_value());
#endif
}

// The words of the Major Mode results, with one left out or two swapped.
constexpr auto words = veltrane::engine::byResult({
    {MajorEngineResult::handled, "handled", ""},
#if defined(RESULTS_OUT_OF_ORDER)
        {MajorEngineResult::deviceNewerThanTarget, "newer", ""},
        {MajorEngineResult::alreadyOnTargetMajor, "on target", ""},
#else
        {MajorEngineResult::alreadyOnTargetMajor, "on target", ""},
        {MajorEngineResult::deviceNewerThanTarget, "newer", ""},
#endif
#if !defined(RESULT_WITHOUT_WORDS)
        {MajorEngineResult::fatalError, "failed", ""},
#endif
});
static_assert(words[2].line == "newer");
