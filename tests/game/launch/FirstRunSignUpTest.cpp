#include "FirstRunSignUp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    const char* accountSeen;
    const char* signsUpAs;
};

class SignUpAfterLogout : public ::testing::TestWithParam<NameCase> {};

// A scripted sign-up after the logout of an account this run saw takes a name the server has no
// account of yet: the next "<name>-<n>" after the account that left, whatever the letter case of its
// login; with no such account, the name itself.
TEST_P(SignUpAfterLogout, TakesTheNextFreshName) {
    EXPECT_EQ(FirstRunSignUp::NameAfter("player1", GetParam().accountSeen, "guest.example"),
              GetParam().signsUpAs);
}

INSTANTIATE_TEST_SUITE_P(Accounts, SignUpAfterLogout,
                         ::testing::Values(NameCase{"", "player1"},
                                           NameCase{"player1@guest.example", "player1-2"},
                                           NameCase{"Player1@Guest.Example", "player1-2"},
                                           NameCase{"player1-2@guest.example", "player1-3"},
                                           NameCase{"player1-41@guest.example", "player1-42"},
                                           NameCase{"player1-x@guest.example", "player1"},
                                           NameCase{"player12@guest.example", "player1"},
                                           NameCase{"ann@guest.example", "player1"},
                                           NameCase{"player1@elsewhere.example", "player1"}));

}  // namespace
