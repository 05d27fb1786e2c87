#include "support/LocalDates.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

using namespace std::chrono;

TEST(FullDateText, IsTheDayInTheZoneInTheLanguagesFullStyle) {
    const Moment lateOnJuly1Utc = sys_days{year{2026} / 7 / 1} + 22h + 30min;
    const struct {
        const char* zone;
        const char* language;
        const char* text;
    } cases[] = {
        {"Europe/Berlin", "en", "Thursday, July 2, 2026"},
        {"UTC", "en", "Wednesday, July 1, 2026"},
        {"Nowhere/Atlantis", "en", "Wednesday, July 1, 2026"},
        {"Europe/Berlin", "en-US", "Thursday, July 2, 2026"},
        {"Europe/Berlin", "de", "Donnerstag, 2. Juli 2026"},
        {"Europe/Berlin", "de-CH", "Donnerstag, 2. Juli 2026"},
        {"Europe/Paris", "fr-FR", "jeudi 2 juillet 2026"},
        {"Europe/Berlin", "not a language tag", "Thursday, July 2, 2026"},
        {"Europe/Berlin", "", "Thursday, July 2, 2026"},
    };
    for (const auto& [zone, language, text] : cases) {
        EXPECT_EQ(fullDateText(lateOnJuly1Utc, zone, language), text)
            << zone << ", '" << language << "'";
    }
}

} // namespace
} // namespace veltrane
