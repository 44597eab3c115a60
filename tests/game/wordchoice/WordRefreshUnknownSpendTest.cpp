// A new offer bought while the spend's reply is lost or comes back as an error status: the server may
// have taken the coins. The spend goes again under its request id until the server answers it, so the
// coins are taken once and the offer renewed, and the balance shown is the server's.
#include "WordChoiceFixture.h"
#include "game/ui/ErrorPopup.h"

namespace wordchoicetest {
namespace {

using gameserver::FaultKind;

struct UnknownSpendCase {
    const char* name;
    FaultKind fault;
    int calls;
    // The server took the coins.
    bool taken;
};

class WordRefreshUnknownSpend : public WordChoiceTest,
                                public ::testing::WithParamInterface<UnknownSpendCase> {};

// Before, a spend carried out and answered with status 500 was reported failed with the coins gone.
TEST_P(WordRefreshUnknownSpend, TheServersBalanceDecides) {
    giveCoins(12);
    enterWordChoice();
    ASSERT_NE(menu(), nullptr);
    const uint32_t seedBefore = controller->getOfferSeed();
    PostCounter refreshed("WordSelectNotification_WordListRefresh");
    gameserver::Fault fault;
    fault.kind = GetParam().fault;
    fault.path = "mobile_controller/spend_coins";
    _server->GetFaults().Add(fault, GetParam().calls);
    CurrencyManager::GetInstance()->RefreshWordList(true, CurrencyManager::kNormalWordList);
    settle();
    frames(12);
    const long long left = GetParam().taken ? 7 : 12;
    EXPECT_EQ(serverCoins(), left);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), left);
    EXPECT_EQ(refreshed.count, GetParam().taken ? 1 : 0);
    EXPECT_EQ(controller->getOfferSeed() != seedBefore, GetParam().taken);
    EXPECT_FALSE(spinnerShown());
    EXPECT_EQ(ErrorPopup::IsShowing(), !GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WordRefreshUnknownSpend,
    ::testing::Values(UnknownSpendCase{"CarriedOutThen500", FaultKind::CarryOutThenServerError, 1, true},
                      UnknownSpendCase{"CarriedOutEveryReplyDropped", FaultKind::CarryOutThenDropReply, 6,
                                       true},
                      UnknownSpendCase{"EveryAttemptDropped", FaultKind::DropReply, 6, true},
                      UnknownSpendCase{"Status500", FaultKind::ServerError, 1, true}),
    [](const ::testing::TestParamInfo<UnknownSpendCase>& info) { return info.param.name; });

}  // namespace
}  // namespace wordchoicetest
