/*
 * Tests whyRootRefuses, which takes the bundle's parts in order with each part's owner and mode,
 * or none when a part could not be read. It returns nullopt when every part is root's and writable
 * by no one else. Otherwise it returns a message naming the first part at fault. Each test starts
 * from a bundle whose parts are all root's with mode 0755 and changes one or two of them.
 */
#include "cli/RootBundleCheck.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace veltrane::cli {
namespace {

using Found = platform::BundlePart::Found;

// The order matters: the first part at fault is the one named, and index 1 is Contents.
const char* const names[] = {"the bundle folder", "Contents", "Contents/MacOS",
                             "Contents/Resources", "Contents/MacOS/Veltrane"};

// A bundle as an installer leaves it, every part root's with mode 0755, but for the part `at`.
std::vector<platform::BundlePart> installed(const std::string& at = "",
                                            std::optional<Found> found = std::nullopt) {
    std::vector<platform::BundlePart> parts;
    for (const auto* name : names) {
        // Only the part named by `at` gets `found`, which may be none, so each fault can be placed
        // on one part at a time.
        parts.push_back({name, name == at ? found : Found{0, S_IFDIR | 0755}});
    }
    return parts;
}

TEST(WhyRootRefuses, NothingWhenEveryPartIsRootsAndWritableByRootAlone) {
    EXPECT_EQ(whyRootRefuses(installed()), std::nullopt);
    auto readOnly = installed();
    // installed() is called without `at` here, so every part has a value and found can be
    // dereferenced.
    for (auto& part : readOnly) {
        part.found->mode = S_IFDIR | 0555;
    }
    EXPECT_EQ(whyRootRefuses(readOnly), std::nullopt);
}

TEST(WhyRootRefuses, NamesThePartAtFaultInTheScriptsWords) {
    const struct {
        const char* what;
        std::optional<Found> found;
        const char* why; // after the part's name, or before it for the writable ones
    } faults[] = {
        {"another user's", Found{501, S_IFDIR | 0755}, " is not root's"},
        {"writable by its group", Found{0, S_IFDIR | 0775}, "others than root can write "},
        {"writable by everyone", Found{0, S_IFDIR | 0757}, "others than root can write "},
        {"a link, which anyone may write", Found{0, S_IFLNK | 0777}, "others than root can write "},
        {"missing", std::nullopt, " cannot be read"},
    };
    // Every fault is tried on every part, so none of the five parts is skipped by the check.
    for (const auto* name : names) {
        for (const auto& fault : faults) {
            const std::string why = fault.why;
            // A reason ending in a space goes before the name, as in "others than root can write
            // Contents"; the others go after it, as in "Contents is not root's".
            const auto expected = why.ends_with(' ') ? why + name : name + why;
            EXPECT_EQ(whyRootRefuses(installed(name, fault.found)), expected)
                << name << " " << fault.what;
        }
    }
}

TEST(WhyRootRefuses, NamesTheFirstPartAtFault) {
    auto parts = installed("Contents/Resources", Found{501, S_IFDIR | 0755});
    // Contents comes before Contents/Resources, so its world-writable mode is named rather than
    // the other user's ownership.
    parts[1].found = Found{0, S_IFDIR | 0777};
    EXPECT_EQ(whyRootRefuses(parts), "others than root can write Contents");
}

} // namespace
} // namespace veltrane::cli
