// Buying a new offer from the word menu against the loopback game server, with the server's faults:
// what the server keeps, what the title bar and the menu show, and what the player is told.
#include <algorithm>
#include <functional>

#include "2d/Label.h"
#include "2d/MenuItemFont.h"
#include "GetCoins.h"
#include "TitleBar.h"
#include "WordChoiceFixture.h"
#include "WordRefreshPopup.h"
#include "game/ui/YesNoPopup.h"

namespace wordchoicetest {
namespace {

using gameserver::FaultKind;

class WordRefreshBuyTest : public WordChoiceTest {
public:
    // Finds the popup by its name and gives null when none is open.
    WordRefreshPopup* popup() {
        return dynamic_cast<WordRefreshPopup*>(
            screen()->getChildByName(WordSelectNewScreen::kRefreshPopupName));
    }
    // Counts by type and not by name, so a second popup would show up in the number.
    int popupCount() {
        int count = 0;
        for (cocos2d::Node* child : screen()->getChildren())
            count += dynamic_cast<WordRefreshPopup*>(child) ? 1 : 0;
        return count;
    }
    // The yes and no buttons of the open popup.
    cocos2d::Vec2 button(bool yes) {
        // Needs an open popup, as the result of popup() is used without a check. The casts give
        // both buttons one type for the conditional.
        YesNoPopup* builder = popup()->getBuilder();
        return centre(yes ? static_cast<cocos2d::Node*>(builder->GetYesButton())
                          : static_cast<cocos2d::Node*>(builder->GetNoButton()));
    }

    void openPopup() {
        tapAt(centre(refreshButton()));
        // Eight frames let the tap be handled and the popup appear before its buttons are looked
        // up.
        frames(8);
    }
    std::string titleBarCoins() {
        auto* item = screen()->getTitleBar()->getCoinCountItem();
        auto* label = item ? dynamic_cast<cocos2d::LabelProtocol*>(item->getLabel()) : nullptr;
        return label ? label->getString() : "<none>";
    }
    // Counts requests that arrived, so a spend that is sent again counts once for each send.
    int spends() { return static_cast<int>(received("mobile_controller/spend_coins").size()); }

    // The out-of-coins popups over the word choice.
    int buyCoinPopups() {
        int count = 0;
        for (cocos2d::Node* child : screen()->getChildren()) count += dynamic_cast<GetCoins*>(child) ? 1 : 0;
        return count;
    }
};

// Once a word is taken the offer is spent: the screen lingers while the drawing slides in, and a
// refresh bought then would take coins for words nobody can pick.
TEST_F(WordRefreshBuyTest, TheRefreshButtonSellsNothingAfterAWordIsTaken) {
    giveCoins(12);
    enterWordChoice();
    ASSERT_NE(menu(), nullptr);
    cocos2d::Node* refresh = refreshButton();
    // Measured while the menu is still in use, so the tap after the word is taken does not need to
    // look the button up.
    const cocos2d::Vec2 refreshAt = centre(refresh);
    tapAt(rowCentre(2));
    ASSERT_EQ(model->getState(), GameboardModel::STATE_DRAWING);
    tapAt(refreshAt);
    frames(8);
    EXPECT_EQ(popupCount(), 0);
    // From here spends() covers only what follows the word tap.
    _server->ClearReceived();
    // Runs only if a popup opened after all. It then presses yes on the handler directly, so the
    // coin checks below would show a sale as well.
    if (WordRefreshPopup* open = popup()) open->OnClickHandler(-1, kActionYes, nullptr, nullptr);
    settle();
    EXPECT_EQ(spends(), 0);
    EXPECT_EQ(serverCoins(), 12);
}

// One way through the popup: what the player does, and what must hold after the server's answers
// are in.
struct BuyCase {
    const char* name;
    int coins;
    std::function<void(WordRefreshBuyTest&)> act;
    // Receives the words and the seed from before the act, and the number of refresh posts since
    // then.
    std::function<void(WordRefreshBuyTest&, const std::vector<std::string>& before, uint32_t seedBefore,
                       int notifications)>
        check;
};

class BuyRun : public WordRefreshBuyTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(BuyRun, AfterTheAnswer) {
    const BuyCase& c = GetParam();
    giveCoins(c.coins);
    enterWordChoice();
    ASSERT_NE(menu(), nullptr);
    const std::vector<std::string> before = shownWords();
    const uint32_t seedBefore = controller->getOfferSeed();
    // Registered after the entry, so posts made while the menu first fills are not counted.
    PostCounter refreshed("WordSelectNotification_WordListRefresh");
    _server->ClearReceived();
    c.act(*this);
    // The calls finish first, and the frames after them let the popup close and the menu show the
    // result.
    settle();
    frames(12);
    c.check(*this, before, seedBefore, refreshed.count);
}

// Only taps; the waiting for the answer is left to BuyRun.
void tapYes(WordRefreshBuyTest& t) {
    t.openPopup();
    t.tapAt(t.button(true));
}

// The server applied one spend of the price; a re-sent request carried the first one's request id.
auto bought(size_t sends) {
    return [sends](WordRefreshBuyTest& t, const std::vector<std::string>& before, uint32_t seedBefore,
                   int notifications) {
        EXPECT_EQ(t.serverCoins(), 7);
        EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 7);
        EXPECT_EQ(t.titleBarCoins(), "7");
        const auto spent = t.received("mobile_controller/spend_coins");
        // Has to be an ASSERT, because the loop below uses the first request as its reference.
        ASSERT_EQ(spent.size(), sends);
        for (const auto& request : spent) {
            EXPECT_NE(request.target.find("reason=refreshWord"), std::string::npos) << request.target;
            // Compares everything from "request_id=" to the end of the target with the same part
            // of the first request.
            const std::string id = request.target.substr(request.target.find("request_id="));
            EXPECT_EQ(id, spent[0].target.substr(spent[0].target.find("request_id=")));
        }
        // However many sends it took, the word list is refreshed once.
        EXPECT_EQ(notifications, 1);
        EXPECT_NE(t.controller->getOfferSeed(), seedBefore);
        EXPECT_EQ(t.shownWords(), t.offerOf(t.controller->getOfferSeed()));
        EXPECT_NE(t.shownWords(), before);
        EXPECT_FALSE(t.spinnerShown());
    };
}

// googletest finds this overload by its name and prints the case's name where it would otherwise
// print the struct's bytes.
void PrintTo(const BuyCase& c, std::ostream* out) {
    *out << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Buying, BuyRun,
    ::testing::Values(BuyCase{"YesAnotherSecond", 12,
                              [](WordRefreshBuyTest& t) {
                                  // Puts the purchase in a different second from the offer's draw.
                                  // YesInTheSecondOfTheOffersDraw leaves the clock alone and must
                                  // still get a new seed.
                                  t.clock += 1;
                                  tapYes(t);
                              },
                              bought(1)},
                      BuyCase{"YesTwiceDuringTheZoomOut", 12,
                              [](WordRefreshBuyTest& t) {
                                  t.clock += 1;
                                  t.openPopup();
                                  WordRefreshPopup* popup = t.popup();
                                  ASSERT_NE(popup, nullptr);
                                  // The screen may drop the popup during the frames below, so the
                                  // test keeps its own reference for the late call. The matching
                                  // release follows it.
                                  popup->retain();
                                  t.tapAt(t.button(true));
                                  // Two frames are enough for the tap to be handled but leave the
                                  // zoom unfinished.
                                  t.frames(2);
                                  // The yes button is still on screen while the popup zooms out.
                                  popup->OnClickHandler(-1, kActionYes, nullptr, nullptr);
                                  popup->release();
                              },
                              bought(1)},
                      // Every try of the first send answered 500: the spend goes again and is carried out.
                      BuyCase{"YesAnsweredWithStatus500ThenSentAgain", 12,
                              [](WordRefreshBuyTest& t) {
                                  // Six faults use up six sends and the seventh is carried out,
                                  // hence bought(7).
                                  t._server->GetFaults().Add({FaultKind::ServerError}, 6);
                                  t.clock += 1;
                                  tapYes(t);
                              },
                              bought(7)},
                      BuyCase{"YesCarriedOutReplyDropped", 12,
                              [](WordRefreshBuyTest& t) {
                                  // The first send takes the 5 coins but its answer is lost. The
                                  // second carries the same request id and must not take them
                                  // again, so 7 coins remain and not 2.
                                  t._server->GetFaults().Add({FaultKind::CarryOutThenDropReply});
                                  t.clock += 1;
                                  tapYes(t);
                              },
                              bought(2)},
                      BuyCase{"YesInTheSecondOfTheOffersDraw", 12, tapYes, bought(1)},
                      BuyCase{"YesWithFourCoins", 4, tapYes,
                              [](WordRefreshBuyTest& t, const std::vector<std::string>& before, uint32_t,
                                 int notifications) {
                                  // Four coins are below the price of five, so the player is
                                  // offered coins and no spend request goes out.
                                  EXPECT_EQ(t.buyCoinPopups(), 1);
                                  EXPECT_EQ(t.spends(), 0);
                                  EXPECT_EQ(t.serverCoins(), 4);
                                  EXPECT_EQ(t.shownWords(), before);
                                  EXPECT_EQ(notifications, 0);
                                  EXPECT_FALSE(t.spinnerShown());
                              }},
                      BuyCase{"No", 12,
                              [](WordRefreshBuyTest& t) {
                                  t.openPopup();
                                  t.tapAt(t.button(false));
                              },
                              [](WordRefreshBuyTest& t, const std::vector<std::string>& before, uint32_t,
                                 int notifications) {
                                  // Declining must leave everything as it was: no request, no
                                  // refresh, the same words and a closed popup.
                                  EXPECT_EQ(t.spends(), 0);
                                  EXPECT_EQ(notifications, 0);
                                  EXPECT_EQ(t.shownWords(), before);
                                  EXPECT_EQ(t.popupCount(), 0);
                              }},
                      BuyCase{"RefreshButtonTwice", 12,
                              [](WordRefreshBuyTest& t) {
                                  t.tapAt(WordChoiceTest::centre(t.refreshButton()));
                                  // Short enough that the second tap comes while the popup is
                                  // still opening.
                                  t.frames(2);
                                  // The open popup takes the second touch; a second report of the button
                                  // opens nothing.
                                  t.tapAt(WordChoiceTest::centre(t.refreshButton()));
                                  // Calls the menu's handler directly, since the open popup would
                                  // keep a real touch from reaching the button.
                                  t.menu()->OnClickHandler(1, kActionLogo, nullptr, nullptr);
                                  t.frames(8);
                              },
                              [](WordRefreshBuyTest& t, const std::vector<std::string>&, uint32_t, int) {
                                  // Exactly one popup may be open, and without a yes nothing has
                                  // been spent.
                                  EXPECT_EQ(t.popupCount(), 1);
                                  EXPECT_EQ(t.spends(), 0);
                              }}),
    [](const ::testing::TestParamInfo<BuyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wordchoicetest
