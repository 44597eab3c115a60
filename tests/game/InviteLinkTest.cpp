/*
 * Runs InviteManager::InviterFromLink over a table of links and compares each result with the
 * inviter id expected, where an empty string means that no inviter is taken.
 */
#include <gtest/gtest.h>

#include <string>

#include "InviteManager.h"

namespace {

struct InviteLinkCase {
    const char* name;
    const char* link;
    const char* inviter;
};

class InviteLinkTest : public ::testing::TestWithParam<InviteLinkCase> {};

TEST_P(InviteLinkTest, AFirstRunTakesTheInviterOnlyFromAWholeId) {
    EXPECT_EQ(InviteManager::InviterFromLink(GetParam().link), GetParam().inviter);
}

// 18446744073709551615 is 2^64 - 1; one more is refused instead of wrapping to 0. Without label=
// the whole text is the candidate id, so "42" passes while " 42" and "1.5" fail on a character
// that is no digit.
INSTANTIATE_TEST_SUITE_P(
    Links, InviteLinkTest,
    ::testing::Values(InviteLinkCase{"SharedLink", "https://go.drawguess.example/inv?label=42", "42"},
                      InviteLinkCase{"BareId", "42", "42"},
                      InviteLinkCase{"LastLabelWins", "x?label=1&label=7", "7"},
                      InviteLinkCase{"LargestId", "label=18446744073709551615", "18446744073709551615"},
                      InviteLinkCase{"Empty", "", ""},
                      InviteLinkCase{"EmptyLabel", "https://x/inv?label=", ""},
                      InviteLinkCase{"Negative", "label=-1", ""}, InviteLinkCase{"Zero", "label=0", ""},
                      InviteLinkCase{"Beyond64Bits", "label=18446744073709551616", ""},
                      InviteLinkCase{"Trailing", "label=12x", ""}, InviteLinkCase{"Fraction", "1.5", ""},
                      InviteLinkCase{"Spaces", " 42", ""}),
    [](const ::testing::TestParamInfo<InviteLinkCase>& info) { return std::string(info.param.name); });

}  // namespace
