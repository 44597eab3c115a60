// The shop list base over the bundle's sprite sheets, in a shop page: rows made as the shops make them,
// touches injected through the GL view, the purchase made by the game's currency keeper (the store
// answered by the test, the rewarded video by the desktop's stand-in network).
#include "game/ui/BaseMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "2d/ActionManager.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/SpriteFrameCache.h"
#include "AppWillEnterForegroundEvent.h"
#include "BuyCoinEvent.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "GameSettings.h"
#include "GetCoins.h"
#include "SoundManager.h"
#include "TitleBar.h"
#include "XTracker.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/JsonReader.h"
#include "game/StandInVideos.h"
#include "game/StoreHandOff.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/UIClipper.h"
#include "game/view/BaseScene.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

using namespace cocos2d;

namespace {

using Record = CurrencyConfig::CurrencyItemConfig;
using Records = std::vector<std::shared_ptr<Record>>;

// A record of the head's own kind, as the catalogue makes them: the purchase reads it as that kind. A
// coin pack's store id is "store_" and its quantity.
std::shared_ptr<Record> MakeRecord(const Record& head) {
    std::shared_ptr<Record> made;
    switch (head.itemType) {
        case CurrencyConfig::ItemTypeBombs:
            made = std::make_shared<CurrencyConfig::BombItemConfig>();
            break;
        case CurrencyConfig::ItemTypeColors:
            made = std::make_shared<CurrencyConfig::ColorItemConfig>();
            break;
        case CurrencyConfig::ItemTypeCoins: {
            auto coins = std::make_shared<CurrencyConfig::CoinItemConfig>();
            coins->productIds[CurrencyConfig::kStorePlatform] = "store_" + std::to_string(head.quantity);
            made = coins;
            break;
        }
        case CurrencyConfig::ItemTypeStarterPack:
            made = std::make_shared<CurrencyConfig::StarterPackItemConfig>();
            break;
    }
    *made = head;
    return made;
}

const Color3B kPressed(211, 211, 211);

// A shop of four rows and a separator, its top edge at y 300 of the 480 x 320 screen (rows 456 wide
// from x 12):
//   bomb pack      y 260..300, button x 372..452, y 265..295
//   separator      y 258..260 (two lines)
//   coin pack      y 218..258, no button, an edge piece at each end
//   video bombs    y 178..218, button as above ("adcolony")
//   colour pack    y 138..178, button as above
// Taps are recorded before the base handler buys.
class TestShop : public BaseMenu {
public:
    TestShop(BaseScene* owner, Records* records) : BaseMenu(owner), _records(records) {}

    static TestShop* make(BaseScene* owner, Records* records) {
        auto* shop = new TestShop(owner, records);
        shop->init();
        shop->AddMenuItems();
        shop->CreateMenu();
        shop->autorelease();
        return shop;
    }

    void AddMenuItems() override {
        addRow((*_records)[0].get(), true);
        AddItemSeperator("row_white.png");
        addRow((*_records)[1].get(), false);
        addRow((*_records)[2].get(), true);
        addRow((*_records)[3].get(), true);
    }

    void OnClickHandler(unsigned long tag, _typeofSubMenuItemAction action, Touch* touch, Event* event,
                        MenuItem* item) override {
        taps.push_back(static_cast<Record*>(item->getUserData()));
        actions.push_back(action);
        if (onTap) onTap();
        BaseMenu::OnClickHandler(tag, action, touch, event, item);
    }

    Sprite* background(int row) const { return rowSprites.at(row); }
    Node* button(int row) const { return background(row)->getChildByName(kButtonChildName); }
    MenuItem* item(int row) const { return items.at(row); }

    std::vector<Record*> taps;
    std::vector<_typeofSubMenuItemAction> actions;
    // Runs before the base handler buys, as a shop that closes on a tap would.
    std::function<void()> onTap;

private:
    void addRow(Record* record, bool withButton) {
        Sprite* background = Sprite::create("row_white.png");
        background->setTextureRect(Rect(0, 0, rowWidth, 40));
        background->setAnchorPoint(Vec2::ZERO);
        if (withButton) {
            Sprite* button = Sprite::create("row_white.png");
            button->setTextureRect(Rect(0, 0, 80, 30));
            button->setAnchorPoint(Vec2::ZERO);
            button->setPosition(360, 5);
            background->addChild(button, 1, kButtonChildName);
        } else {
            for (float x : {0.0f, rowWidth - 10.0f}) {
                Sprite* piece = Sprite::create("row_white.png");
                piece->setTextureRect(Rect(0, 0, 10, 40));
                piece->setAnchorPoint(Vec2::ZERO);
                piece->setPositionX(x);
                background->addChild(piece, 1, menuItemSpritePiece);
            }
        }
        MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(background, kClipNone);
        item->setUserData(record);
        rowSprites.pushBack(background);
        items.pushBack(item);
    }

    Records* _records;
};

class BaseMenuTest : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("BGAtlas.plist");
        _folder.write("row_white.png", cctest::encodePngBytes(cctest::solidImage(4, 4, 255, 255, 255)));
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
        XTracker::GetTracker()->ClearLoggedCounts();
        videos.emplace();
        stepFrame();
        EventManager::GetInstance()->RegisterForEvent(this, &BaseMenuTest::onShortOfCoins);
        for (const Record& head : heads) records.push_back(MakeRecord(head));
        page = BaseScene::create();
        ASSERT_NE(page, nullptr);
        scene()->addChild(page);
        shop = TestShop::make(page, &records);
        shop->setPosition(0, 300);
        scene()->addChild(shop, 5);
        stepFrame();
    }
    void TearDown() override {
        SoundManager::SetPlayHook(nullptr);
        EventManager::GetInstance()->UnRegisterForEvent(this, &BaseMenuTest::onShortOfCoins);
        gametest::TakeStoreHandOff();
        videos.reset();
        XTracker::GetTracker()->ClearLoggedCounts();
        CurrencyManager::GetInstance()->Reset();
        CurrencyManager::GetInstance()->setCoinCount(0);
        CurrencyConfig::Reset();
        BundleUIFixture::TearDown();
    }

    void onShortOfCoins(BuyCoinEvent*) { purchases.push_back("short of coins"); }

    int buyCoinPopups() const {
        int count = 0;
        for (Node* child : scene()->getChildren()) {
            if (child->getName() == BaseScene::kBuyCoinPopupName && dynamic_cast<GetCoins*>(child)) ++count;
        }
        return count;
    }

    cctest::TempFolder _folder;
    cctest::SearchPathScope _searchPath{_folder.path()};
    const std::vector<Record> heads = {
        {7, "Bomb pack", 5, 10, CurrencyConfig::ItemTypeBombs},
        {0, "Coin pack", 100, 99, CurrencyConfig::ItemTypeCoins},
        {0, "adcolony", 1, 0, CurrencyConfig::ItemTypeBombs},
        {21, "Pastels", 0, 30, CurrencyConfig::ItemTypeColors},
    };
    Records records;
    BaseScene* page = nullptr;
    TestShop* shop = nullptr;
    std::vector<SoundTrack> sounds;
    // What each purchase led to, in order: the store's hand-off, the short-of-coins event.
    std::vector<std::string> purchases;
    std::optional<gametest::StandInVideos> videos;
};

TEST_F(BaseMenuTest, StacksTheRowsDownFromTheTopEdge) {
    EXPECT_EQ(shop->GetPopupSize(), Size(456, 40 + 1 + 1 + 40 + 40 + 40));
    EXPECT_EQ(shop->getContentSize(), shop->GetPopupSize());
    const std::vector<float> ys = {-40, -41, -42, -82, -122, -162};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(shop->item(row)->getPosition(), Vec2(12, ys[row])) << "row " << row;
    }
    // The separator: a shadow-tinted line over a plain one, each the row's width.
    EXPECT_EQ(shop->background(1)->getColor(), Color3B(228, 237, 237));
    EXPECT_EQ(shop->background(2)->getColor(), Color3B::WHITE);
    EXPECT_EQ(shop->background(1)->getContentSize(), Size(456, 1));
    EXPECT_FALSE(shop->item(1)->isEnabled());
}

TEST_F(BaseMenuTest, APressTintsTheButtonWithTheClickSoundAndTheReleaseReportsTheRow) {
    down(400, 280);
    stepFrame();
    EXPECT_TRUE(isColor(readFrame(), 400, 280, 211, 211, 211));
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackButtonPressed});
    up(400, 280);
    // The bomb pack is too dear: the out-of-coins popup dims the screen; it is put away to see the button.
    ASSERT_EQ(buyCoinPopups(), 1);
    scene()->removeChildByName(BaseScene::kBuyCoinPopupName);
    stepFrame();
    EXPECT_TRUE(isColor(readFrame(), 400, 280, 255, 255, 255));
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackButtonPressed, SoundTrackButtonReleased}));
    EXPECT_EQ(shop->taps, std::vector<Record*>{records[0].get()});
    EXPECT_EQ(shop->actions, std::vector<_typeofSubMenuItemAction>{kActionRowBody});
}

TEST_F(BaseMenuTest, TheReleasePositionDecides) {
    down(100, 280);
    EXPECT_TRUE(sounds.empty());
    up(400, 280);
    EXPECT_EQ(shop->taps, std::vector<Record*>{records[0].get()});
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackButtonReleased});
}

TEST_F(BaseMenuTest, AReleaseOffTheButtonReportsNothing) {
    down(400, 280);
    up(100, 280);
    EXPECT_TRUE(shop->taps.empty());
    EXPECT_EQ(shop->button(0)->getColor(), Color3B::WHITE);
}

TEST_F(BaseMenuTest, ADragThatEndsOnTheButtonReportsNothing) {
    down(400, 280);
    move(401, 281);
    EXPECT_EQ(shop->button(0)->getColor(), Color3B::WHITE);
    up(400, 280);
    EXPECT_TRUE(shop->taps.empty());
    EXPECT_EQ(sounds, std::vector<SoundTrack>{SoundTrackButtonPressed});
}

// The scene is the shop's only owner; the shop closes itself from the tap it is handling, on a row
// with a button and on one without. The purchase still goes through.
TEST_F(BaseMenuTest, AShopMayRemoveItselfFromItsOwnTap) {
    shop->removeFromParent();
    shop = nullptr;
    // The bomb pack the player cannot afford opens the out-of-coins popup; the coin pack goes to the store.
    const std::vector<std::pair<Vec2, std::vector<std::string>>> taps = {
        {Vec2(400, 280), {}}, {Vec2(100, 240), {"store store_100"}}};
    for (const auto& [point, outcome] : taps) {
        TestShop* closing = TestShop::make(page, &records);
        closing->setPosition(0, 300);
        scene()->addChild(closing, 5, 77);
        closing->onTap = [closing] { closing->removeFromParent(); };
        purchases.clear();
        tap(point.x, point.y);
        stepFrame();
        if (const std::string handed = gametest::TakeStoreHandOff(); !handed.empty())
            purchases.push_back("store " + handed);
        EXPECT_EQ(scene()->getChildByTag(77), nullptr);
        EXPECT_EQ(purchases, outcome);
        EXPECT_EQ(buyCoinPopups(), outcome.empty() ? 1 : 0);
        // The popup takes every touch while it is up; the player says no to it.
        scene()->removeChildByName(BaseScene::kBuyCoinPopupName);
    }
}

// A move event that reports the same position is no drag.
TEST_F(BaseMenuTest, AMoveThatStaysPutKeepsTheTap) {
    down(400, 280);
    move(400, 280);
    EXPECT_EQ(shop->button(0)->getColor(), kPressed);
    up(400, 280);
    EXPECT_EQ(shop->taps, std::vector<Record*>{records[0].get()});
}

// Two corners and a stretcher under the list's top edge, together as wide as the rows and a shadow
// offset more on each side.
TEST_F(BaseMenuTest, TheShadowFrameSpansTheRows) {
    std::vector<Node*> frame;
    for (Node* child : shop->getMenu()->getChildren()) {
        if (child->getLocalZOrder() == -1) frame.push_back(child);
    }
    ASSERT_EQ(frame.size(), 3u);
    const Rect left = frame[0]->getBoundingBox();
    const Rect right = frame[1]->getBoundingBox();
    const Rect stretcher = frame[2]->getBoundingBox();
    EXPECT_FLOAT_EQ(left.getMinX(), 12 - 3.8f);
    EXPECT_FLOAT_EQ(right.getMaxX(), 12 + 456 + 3.8f);
    EXPECT_FLOAT_EQ(stretcher.getMinX(), 12 + left.size.width / 2);
    EXPECT_FLOAT_EQ(stretcher.getMaxX(), 12 + 456 - left.size.width / 2);
    EXPECT_FLOAT_EQ(frame[1]->getScaleX(), -1);
    for (const Rect& piece : {left, right, stretcher}) EXPECT_FLOAT_EQ(piece.getMidY(), -1);
}

// The row with no button reports a tap anywhere on it, silently, and flashes its edge pieces.
TEST_F(BaseMenuTest, ARowWithoutAButtonFlashesItsEdgesAndReportsWithoutSound) {
    down(200, 240);
    up(200, 240);
    EXPECT_EQ(shop->taps, std::vector<Record*>{records[1].get()});
    EXPECT_TRUE(sounds.empty());
    const auto& edges = shop->background(3)->getChildren();
    ASSERT_EQ(edges.size(), 2u);
    // The first tick of an action only starts it.
    stepFrame();
    stepFrame(0.1f);
    for (Node* edge : edges) EXPECT_LE(edge->getColor().r, kPressed.r + 5);
    stepFrame(0.5f);
    for (Node* edge : edges) {
        EXPECT_GT(edge->getColor().r, kPressed.r + 10);
        EXPECT_LT(edge->getColor().r, 255);
    }
    stepFrame(0.5f);
    for (Node* edge : edges) EXPECT_EQ(edge->getColor(), Color3B::WHITE);
}

// A touch on the separator or off every row is the business of what lies behind.
TEST_F(BaseMenuTest, TouchesOffThePurchasableRowsPassBehind) {
    int behind = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&behind](Touch*, Event*) {
        ++behind;
        return true;
    };
    Node* below = Node::create();
    scene()->addChild(below, 1);
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

    down(200, 259);
    up(400, 280);
    EXPECT_EQ(behind, 1);
    down(200, 100);
    up(200, 100);
    EXPECT_EQ(behind, 2);
    EXPECT_TRUE(shop->taps.empty());
    EXPECT_TRUE(sounds.empty());
    down(400, 280);
    up(400, 280);
    EXPECT_EQ(behind, 3);
    EXPECT_EQ(shop->taps.size(), 1u);
}

TEST_F(BaseMenuTest, TheForegroundEventWhitensAPressedButton) {
    down(400, 280);
    AppWillEnterForegroundEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    EXPECT_EQ(shop->button(0)->getColor(), Color3B::WHITE);
    up(400, 280);
}

TEST_F(BaseMenuTest, AnUnaffordableBombOpensTheBuyCoinsPopupOnce) {
    down(400, 280);
    up(400, 280);
    down(400, 280);
    up(400, 280);
    EXPECT_TRUE(purchases.empty());
    EXPECT_EQ(buyCoinPopups(), 1);
    EXPECT_EQ(scene()->getChildByName(BaseScene::kBuyCoinPopupName)->getLocalZOrder(), 6);
}

TEST_F(BaseMenuTest, TheRewardedVideoRowNeverOpensTheBuyCoinsPopup) {
    down(400, 200);
    up(400, 200);
    EXPECT_EQ(gametest::StandInVideos::Playing(), 1);
    EXPECT_FALSE(gametest::StandInVideos::Ready("bomb")) << "the bomb video plays";
    EXPECT_TRUE(purchases.empty());
    EXPECT_EQ(buyCoinPopups(), 0);
}

TEST_F(BaseMenuTest, AnUnaffordableColourPackOpensNothing) {
    down(400, 160);
    up(400, 160);
    EXPECT_EQ(purchases, std::vector<std::string>{"short of coins"});
    EXPECT_EQ(buyCoinPopups(), 0);
}

// A colour pack the player owns is bought at once: both counters of the page's title bar show the
// balances again.
TEST_F(BaseMenuTest, APurchasePaidAtOnceRefreshesBothCounters) {
    CurrencyConfig::init(R"({"Colors":[{"ProductID":21,"Available":true}]})");
    rapidjson::Document owned;
    ASSERT_TRUE(cocos2d::JsonReader::parse(R"({"product_id":21,"inventory_item_id":9})", owned));
    CurrencyManager::GetInstance()->ProcessInventoryUpdate(owned);
    page->showCoins(true);
    page->showBombs(true);
    CurrencyManager::GetInstance()->setCoinCount(40);
    CurrencyManager::GetInstance()->setBombCount(3);
    TitleBar* bar = page->getTitleBar();
    // What the counters showed before the purchase; the purchase itself fires no refresh event.
    bar->getCoinLabel()->setString("stale");
    bar->getBombLabel()->setString("stale");
    down(400, 160);
    up(400, 160);
    EXPECT_TRUE(purchases.empty());
    EXPECT_EQ(bar->getCoinLabel()->getString(), "40");
    EXPECT_EQ(bar->getBombLabel()->getString(), "3");
    EXPECT_EQ(buyCoinPopups(), 0);
}

struct TrackCase {
    const char* name;
    Record record;
    XTracker::CountCall expected;
};
void PrintTo(const TrackCase& c, std::ostream* os) {
    *os << c.name;
}

class BaseMenuTrackingTest : public BaseMenuTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(BaseMenuTrackingTest, CountsTheClick) {
    const TrackCase& c = GetParam();
    records[0] = MakeRecord(c.record);
    shop->item(0)->setUserData(records[0].get());
    down(400, 280);
    up(400, 280);
    const auto& logged = XTracker::GetTracker()->GetLoggedCounts();
    if (c.expected.counter.empty()) {
        EXPECT_TRUE(logged.empty());
        return;
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].counter, c.expected.counter);
    EXPECT_EQ(logged[0].kingdom, c.expected.kingdom);
    EXPECT_EQ(logged[0].phylum, c.expected.phylum);
    EXPECT_EQ(logged[0].className, c.expected.className);
    EXPECT_EQ(logged[0].family, "");
    EXPECT_EQ(logged[0].genus, "");
    EXPECT_EQ(logged[0].value, 0);
}

XTracker::CountCall call(const char* counter, const char* kingdom, const char* phylum,
                         const char* className) {
    XTracker::CountCall result;
    result.counter = counter;
    result.kingdom = kingdom;
    result.phylum = phylum;
    result.className = className;
    return result;
}

INSTANTIATE_TEST_SUITE_P(Groups, BaseMenuTrackingTest,
                         ::testing::Values(TrackCase{"Bombs",
                                                     {12, "Bomb pack", 5, 10, CurrencyConfig::ItemTypeBombs},
                                                     call("flows", "bomb_store", "12", "clicked")},
                                           TrackCase{"BombVideo",
                                                     {0, "adcolony", 1, 0, CurrencyConfig::ItemTypeBombs},
                                                     call("adcolony", "bombvideo", "bomb_store", "")},
                                           TrackCase{"Coins",
                                                     {0, "Coin pack", 100, 99, CurrencyConfig::ItemTypeCoins},
                                                     call("flows", "coin_store", "0", "clicked")},
                                           TrackCase{"CoinVideo",
                                                     {0, "adcolony", 1, 0, CurrencyConfig::ItemTypeCoins},
                                                     call("adcolony", "coinvideo", "coin_store", "")},
                                           TrackCase{"Colours",
                                                     {21, "adcolony", 0, 30, CurrencyConfig::ItemTypeColors},
                                                     call("flows", "color_store", "21", "clicked")},
                                           TrackCase{"StarterPack",
                                                     {0, "", 0, 499, CurrencyConfig::ItemTypeStarterPack},
                                                     XTracker::CountCall()}),
                         [](const ::testing::TestParamInfo<TrackCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
