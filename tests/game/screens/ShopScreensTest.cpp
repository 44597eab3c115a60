// The shops as a player meets them on the launched game at each supported window: the coin shop with a
// catalogue from the loopback server whose coin packs carry names of 72 and 2,000 characters (the
// catalogue bounds none), where each pack's texts end inside their row before the price button, whose
// price shows whole; the bomb shop; the turn-off-ads screen, its offer and the news that ads are off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "AppDelegate.h"
#include "BombShopScene.h"
#include "ColorShopMenu.h"
#include "GetCoins.h"
#include "game/ui/YesNoPopup.h"
#include "Catalogue.h"
#include "MFSView.h"
#include "CoinShopMenu.h"
#include "CoinShopScene.h"
#include "AdsTurnedOffPopup.h"
#include "TurnOffAdsPopup.h"
#include "ScreenTable.h"
#include "game/ui/BaseMenu.h"

namespace gametest {
namespace {

const std::string kName72(72, 'W');
const std::string kName2000(2000, 'n');

// The server's catalogue with the first two coin packs renamed.
std::string ProductsWithLongNames() {
    std::string products = gameserver::Catalogue::DefaultProducts();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"100 Coins\"", '"' + kName72 + '"'},
                                   {"\"300 Coins\"", '"' + kName2000 + '"'}}) {
        const size_t at = products.find(from);
        if (at == std::string::npos) return products;
        products.replace(at, from.size(), to);
    }
    return products;
}

class ShopScreens : public ScreenAuditTest {
public:
    static const std::vector<ScreenRow<ShopScreens>>& Rows();

    void Configure(gameserver::Options& options) override { options.products = ProductsWithLongNames(); }
    // The turn-off-ads screen holds the friend picker, which outlives a screen as the process's one.
    void TearDown() override {
        MFSView::DestroyInstance();
        ScreenAuditTest::TearDown();
    }

    CoinShopScene* Shop() const { return dynamic_cast<CoinShopScene*>(TopScreen()); }
    // The coin shop as the title bar's coin "+" opens it (EveryScreen taps the "+" itself).
    bool CoinShop() { return FromMain(GameboardModel::STATE_COIN_SHOP) && Shop() != nullptr; }
    static cocos2d::Rect WorldRect(const cocos2d::Node* node) {
        const cocos2d::Size s = node->getContentSize();
        return cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                 node->getNodeToWorldAffineTransform());
    }
    static std::string Start(const std::string& text) { return text.substr(0, 12); }
    // Each pack's name and callout lie inside the window and end before its price button; the price
    // lies whole on the button.
    void LongNamesEndBeforeTheWholePrice() {
        const cocos2d::Rect visible = Window().visible;
        std::vector<std::string> names, prices;
        for (cocos2d::Node* item : Shop()->getCoinMenu()->getMenu()->getChildren()) {
            for (cocos2d::Node* row : item->getChildren()) {
                cocos2d::Node* button = row->getChildByName(BaseMenu::kButtonChildName);
                if (button == nullptr || button->getChildren().empty()) continue;
                const cocos2d::Rect buttonBox = WorldRect(button);
                for (cocos2d::Node* child : row->getChildren()) {
                    auto* line = dynamic_cast<cocos2d::Label*>(child);
                    if (!line || line->getString().empty()) continue;
                    names.push_back(line->getString());
                    const cocos2d::Rect text = WorldRect(line);
                    EXPECT_LT(text.getMaxX(), buttonBox.getMinX()) << Start(line->getString());
                    EXPECT_GE(text.getMinX(), visible.getMinX()) << Start(line->getString());
                }
                for (cocos2d::Node* child : button->getChildren()) {
                    auto* price = dynamic_cast<cocos2d::Label*>(child);
                    if (!price) continue;
                    prices.push_back(price->getString());
                    const cocos2d::Rect text = WorldRect(price);
                    EXPECT_GE(text.getMinX(), buttonBox.getMinX()) << price->getString();
                    EXPECT_LE(text.getMaxX(), buttonBox.getMaxX()) << price->getString();
                    EXPECT_LE(buttonBox.getMaxX(), visible.getMaxX()) << price->getString();
                }
            }
        }
        EXPECT_NE(std::find(names.begin(), names.end(), kName72), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), kName2000), names.end());
        EXPECT_EQ(prices, (std::vector<std::string>{"1.99 USD", "4.99 USD", "12.99 USD"}));
    }
    // The screens a state of the game shows, entered from the main screen as their rows and trays do.
    bool FromMain(GameboardModel::State state) {
        if (!BackToMain() || !FramesUntil([this] { return director()->getNextScene() == nullptr; }, 60))
            return false;
        Board()->setState(state, true, true);
        return FramesUntil([this, state] { return Board()->getState() == state; }, 120) && Settled();
    }
    bool BombShop() { return FromMain(GameboardModel::STATE_BOMB_SHOP); }
    BombShopScene* BombShopShown() const { return dynamic_cast<BombShopScene*>(TopScreen()); }
    // The first colour pack's row of the bomb shop's colour list.
    cocos2d::Node* ColourPackRow() const {
        if (!BombShopShown() || !BombShopShown()->getColorMenu()) return nullptr;
        for (cocos2d::Node* item : BombShopShown()->getColorMenu()->getMenu()->getChildren()) {
            const auto* record = static_cast<const ColorShopMenu::RowRecord*>(item->getUserData());
            if (record && record->pack) return item;
        }
        return nullptr;
    }
    // The player, with no coins, taps a colour pack's row, dragged whole into view as a player drags
    // the list: the out-of-coins popup comes over the shop.
    bool ColourPackWithoutCoins() {
        if (!ColourPackRow()) return false;
        const cocos2d::Rect visible = Window().visible;
        const auto inView = [&] {
            const cocos2d::Rect box = DrawnBox(ColourPackRow());
            return box.getMinY() >= visible.getMinY() && box.getMaxY() <= visible.getMaxY() - 40;
        };
        for (int drag = 0; drag < 8 && !inView(); ++drag) {
            Stroke(cocos2d::Vec2(visible.getMidX(), visible.getMidY() - 40),
                   cocos2d::Vec2(visible.getMidX(), visible.getMidY() + 20));
            PumpFrames(60);
        }
        if (!inView()) return false;
        TapPack();
        return FramesUntil([this] { return OutOfCoins() != nullptr; }, 60);
    }
    // A tap in the middle of the first colour pack's row.
    void TapPack() {
        const cocos2d::Rect box = DrawnBox(ColourPackRow());
        TapAt(cocos2d::Vec2(box.getMidX(), box.getMidY()));
    }
    GetCoins* OutOfCoins() const {
        return dynamic_cast<GetCoins*>(director()->getRunningScene()->getChildByName("buyCoinPopup"));
    }
    cocos2d::Node* OutOfCoinsNode() { return OutOfCoins(); }
    // "No", tapped where it shows, zooms the popup away; on a second try "Yes" opens the coin shop.
    void OutOfCoinsAnswers() {
        ASSERT_NE(OutOfCoins(), nullptr);
        TapOn(OutOfCoins()->getPopupBuilder()->GetNoButton());
        EXPECT_TRUE(FramesUntil([this] { return OutOfCoins() == nullptr; }, 60)) << "no closes the popup";
        EXPECT_NE(BombShopShown(), nullptr) << "the shop stays";
        TapPack();
        ASSERT_TRUE(FramesUntil([this] { return OutOfCoins() != nullptr; }, 60));
        PumpFrames(30);
        TapOn(OutOfCoins()->getPopupBuilder()->GetYesButton());
        EXPECT_TRUE(FramesUntil([this] { return Shop() != nullptr; }, 120) && Settled())
            << "yes opens the coin shop";
        EXPECT_EQ(OutOfCoins(), nullptr);
    }
    bool TurnOffAds() { return FromMain(GameboardModel::STATE_NO_ADS); }
    cocos2d::Node* ModalNode() { return director()->getRunningScene()->getChildByTag(TurnOffAdsPopup::kTag); }
    // The offer to turn ads off over the main screen.
    bool TurnOffAdsOffer() {
        if (!BackToMain()) return false;
        TurnOffAdsPopup::Show();
        return FramesUntil([this] { return dynamic_cast<TurnOffAdsPopup*>(ModalNode()) != nullptr; }, 60);
    }
    // The news that ads are off, as the invites' reward brings it.
    bool AdsTurnedOff() {
        if (!BackToMain()) return false;
        AdsTurnedOffPopup::Show(Text("invite.title_turn_off_ads"), Text("invite.progress_message1"));
        return FramesUntil([this] { return dynamic_cast<AdsTurnedOffPopup*>(ModalNode()) != nullptr; }, 60);
    }
};

const std::vector<ScreenRow<ShopScreens>>& ShopScreens::Rows() {
    using S = ShopScreens;
    static const std::vector<ScreenRow<ShopScreens>> rows = {
        {"coin_shop_long_names", &S::CoinShop, nullptr, &S::LongNamesEndBeforeTheWholePrice},
        {"bomb_shop", &S::BombShop, nullptr, nullptr},
        {"colour_shop_out_of_coins", &S::ColourPackWithoutCoins, &S::OutOfCoinsNode, &S::OutOfCoinsAnswers},
        {"turn_off_ads", &S::TurnOffAds, nullptr, nullptr},
        {"turn_off_ads_offer", &S::TurnOffAdsOffer, &S::ModalNode, nullptr},
        {"ads_turned_off", &S::AdsTurnedOff, &S::ModalNode, nullptr},
    };
    return rows;
}

TEST_P(ShopScreens, AreReachableReadableAndLookAsBefore) {
    LaunchAt(GetParam());
    AuditRows(Rows());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShopScreens, ::testing::ValuesIn(SupportedWindows()), sizeTestName);

}  // namespace
}  // namespace gametest
