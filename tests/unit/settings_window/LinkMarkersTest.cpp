#include "settings_window/model/LinkMarkers.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings_window {
namespace {

using Pieces = std::vector<CaptionPiece>;

TEST(LinkMarkers, SplitsATextIntoPlainRunsAndLinkedWords) {
    const std::set<std::string, std::less<>> links{"LINK1", "LINK2"};
    const struct {
        const char* name;
        std::string text;
        Pieces pieces;
    } cases[] = {
        {"no marker", "plain words", {{"plain words", ""}}},
        {"a linked middle word",
         "one {LINK1}two{/LINK1} three",
         {{"one ", ""}, {"two", "LINK1"}, {" three", ""}}},
        {"both links, the second first",
         "{LINK2}b{/LINK2} and {LINK1}a{/LINK1}.",
         {{"b", "LINK2"}, {" and ", ""}, {"a", "LINK1"}, {".", ""}}},
        {"a name not in the table", "x {LINK3}y{/LINK3} z", {{"x {LINK3}y{/LINK3} z", ""}}},
        {"an empty name", "x {}y", {{"x {}y", ""}}},
        {"an opening marker without its closing one",
         "before {LINK1}after",
         {{"before after", ""}}},
        {"an opening brace without a closing one", "a {LINK1 b", {{"a {LINK1 b", ""}}},
        {"another marker inside a link is linked text",
         "{LINK1}a {LINK2}b{/LINK2} c{/LINK1}",
         {{"a {LINK2}b{/LINK2} c", "LINK1"}}},
        {"an unknown brace before a marker",
         "{x} {LINK1}y{/LINK1}",
         {{"{x} ", ""}, {"y", "LINK1"}}},
        {"an empty link shows nothing", "a{LINK1}{/LINK1}b", {{"ab", ""}}},
        {"empty text", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitLinkMarkers(c.text, links), c.pieces) << c.name;
    }
    EXPECT_EQ(splitLinkMarkers("{LINK1}a{/LINK1}", {}), (Pieces{{"{LINK1}a{/LINK1}", ""}}));
}

} // namespace
} // namespace veltrane::settings_window
