/*
 * Checks that XTracker records logged counts in call order, with omitted texts stored as empty
 * strings.
 */
#include "XTracker.h"

#include <gtest/gtest.h>

namespace {

// The tracker is shared by the whole process, so the list is cleared on both sides of a test;
// otherwise the size and the indexes would depend on earlier tests.
class XTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { XTracker::GetTracker()->ClearLoggedCounts(); }
    void TearDown() override { XTracker::GetTracker()->ClearLoggedCounts(); }
};

TEST_F(XTrackerTest, ACountIsKeptInOrderWithItsNullTextsLeftEmpty) {
    XTracker::GetTracker()->LogCount("pop_up", "client", "error", "errors.default", nullptr, "", 0);
    // The three nulls must read back as empty strings, not crash or shift the later arguments.
    XTracker::GetTracker()->LogCount("flows", "login_success", nullptr, nullptr, nullptr, nullptr, 3, "a",
                                     "m");
    const auto& calls = XTracker::GetTracker()->GetLoggedCounts();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].counter, "pop_up");
    EXPECT_EQ(calls[0].className, "errors.default");
    EXPECT_EQ(calls[0].family, "");
    EXPECT_EQ(calls[0].genus, "");
    EXPECT_EQ(calls[0].value, 0);
    EXPECT_EQ(calls[1].kingdom, "login_success");
    EXPECT_EQ(calls[1].phylum, "");
    EXPECT_EQ(calls[1].value, 3);
    EXPECT_EQ(calls[1].attribute, "a");
    EXPECT_EQ(calls[1].milestone, "m");
}

}  // namespace
