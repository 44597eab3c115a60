/*
 * Puts the word choice on screen as a menu of words, a set of category callouts and an optional
 * banner, and takes the player's pick. A seed drives the offer: populateWords() takes one,
 * refreshWordList() returns one, and _shownSeed records which offer is visible. Input arrives
 * through the touch overrides and the event callbacks, which work on the same menu, callouts and
 * title bar held as fields. Those fields start null, zero or false and are filled after
 * construction, so the getters can return null until the screen is built.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "2d/Node.h"
#include "base/Vector.h"
#include "game/model/WordListItem.h"
#include "game/view/screens/gameboard/AbstractGameboardScreen.h"

namespace cocos2d {
// Every type declared ahead here is used just through pointers, so a source file that calls into
// one, or converts it to a Node, must include its real header.
class EventListenerTouchOneByOne;
class Label;
class Sprite;
namespace ui {
class ScrollView;
}
}  // namespace cocos2d

class AbstractGameboardController;
class FreeCategoryRewardPlayedEvent;
class RefreshWordsEvent;
class TitleBar;
class TitleBarBombRefreshEvent;
class TitleBarCoinRefreshEvent;
class W2ELuckyCategory;
class WordSelectMenu;

// The word choice of state 10: a menu of three words drawn from the offer seed, up to three special
// categories paid in bombs (or, in the free edition, unlocked by a video), and, while a special event
// runs, its banner. It rebuilds the offer when the player buys a new one.
class WordSelectNewScreen : public AbstractGameboardScreen {
public:
    // A special category under the offered words: a button with the bomb price over a name plate.
    class SpecialWordsPriceCallout : public cocos2d::Node {
    public:
        // The price, the width and the rewarded flag have no field of their own, so they matter
        // while the callout is built and can't be asked for later; the price survives as label
        // text.
        static SpecialWordsPriceCallout* create(const std::string& buttonImage, const std::string& placeholderImage,
                                                const std::string& categoryName, int categoryId, int price, float width,
                                                bool rewarded);
        SpecialWordsPriceCallout(const std::string& buttonImage, const std::string& placeholderImage,
                                 const std::string& categoryName, int categoryId, int price, float width,
                                 bool rewarded);
        ~SpecialWordsPriceCallout() override;

        // Expects world coordinates, such as Touch::getLocation() gives, not a point local to the
        // callout or its parent.
        bool containsPoint(cocos2d::Vec2 worldPoint);
        float getBombIconWidth();

        int getCategoryId() const { return _categoryId; }
        // The reference points into this callout, so copy the name if it must outlive the node.
        const std::string& getCategoryName() const { return _categoryName; }
        cocos2d::Label* getPriceLabel() const { return _priceLabel; }
        cocos2d::Sprite* getButton() const { return _button; }
        cocos2d::Sprite* getPlayerIcon() const { return _playerIcon; }
        cocos2d::Sprite* getPlaceholder() const { return _placeholder; }

    private:
        // These raw pointers don't retain their nodes; they stay valid while the node tree holds
        // them.
        cocos2d::Sprite* _base = nullptr;
        cocos2d::Sprite* _button = nullptr;
        cocos2d::Sprite* _playerIcon = nullptr;
        cocos2d::Sprite* _bombIcon = nullptr;
        cocos2d::Sprite* _placeholder = nullptr;
        cocos2d::Label* _priceLabel = nullptr;
        cocos2d::Label* _nameLabel = nullptr;
        std::string _categoryName;
        int _categoryId = 0;
    };

    static constexpr const char* kTitleBarName = "titleBar";
    static constexpr const char* kLuckyBannerName = "luckyNode";
    static constexpr const char* kTipBubbleName = "tipBubble";
    static constexpr const char* kRefreshPopupName = "wordRefreshPopup";
    // Waiting time before a category's words appear.
    static constexpr float kCategoryWordsDelay = 0.4f;

    static WordSelectNewScreen* create();
    static WordSelectNewScreen* GetInstance();
    // A seed for a bought offer: never the seed of the offer it replaces.
    static uint32_t DrawRefreshSeed(uint32_t replaced);
    static bool CanShowRewardedCategory();

    ~WordSelectNewScreen() override;

    bool init() override;
    void screenWillAppear() override;
    void screenDidAppear() override;
    void screenWillDisappear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;
    // With a one-by-one listener, the matching onTouchEnded() arrives only for a touch that this
    // method claimed by returning true.
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event) override;

    void populateWords(unsigned int seed);
    unsigned int refreshWordList();
    void showEventWords(bool refreshed);
    void hideWordSelectTitleBar(bool hide);
    void onWordSelected(WordListItem item);
    void showWordsInSpecialCategory(int categoryId);
    // The float parameter gives this the signature of a cocos2d scheduler callback, so it can run
    // after a delay.
    void enableWordSelectMenu(float dt);
    bool isShowingToolTip();
    void removeToolTip();

    void callbackfunc(RefreshWordsEvent* event);
    void callbackfuncTitlebarUpdate(TitleBarCoinRefreshEvent* event);
    void callbackfuncTitlebarUpdate(TitleBarBombRefreshEvent* event);
    void callbackfunc(FreeCategoryRewardPlayedEvent* event);

    TitleBar* getTitleBar() const { return _titleBar; }
    cocos2d::ui::ScrollView* getScrollView() const { return _scrollView; }
    WordSelectMenu* getWordMenu() const { return _wordMenu; }
    // This is the live list, not a copy, so don't loop over it while the categories are being
    // rebuilt. Elements are plain Node pointers and need a cast to reach callout members.
    const cocos2d::Vector<cocos2d::Node*>& getCallouts() const { return _callouts; }
    // The map is const here, so look prices up with find() or at(); operator[] won't compile.
    const std::map<int, int>& getPriceMap() const { return _priceMap; }
    bool isSingleCallout() const { return _singleCallout; }
    bool isShowingEventWords() const { return _eventWords; }
    uint32_t getShownSeed() const { return _shownSeed; }
    cocos2d::Label* getCategoryHeader() const { return _categoryHeader; }

private:
    WordSelectNewScreen() = default;

    void buildCategories(bool withBanner);
    void keepCalloutShown(cocos2d::Node* callout, float headerBottom) const;
    void buildToolTip(cocos2d::Node* callout, bool videoTutorial);
    // As a const method this can't set _wordMenu itself; the caller has to store the menu it
    // returns.
    WordSelectMenu* regularMenu(uint32_t seed) const;
    void detachFromScreen(cocos2d::Node* node);

    cocos2d::EventListenerTouchOneByOne* _touchListener = nullptr;
    TitleBar* _titleBar = nullptr;
    cocos2d::ui::ScrollView* _scrollView = nullptr;
    WordSelectMenu* _wordMenu = nullptr;
    cocos2d::Node* _eventDrawMenu = nullptr;
    cocos2d::Label* _categoryHeader = nullptr;
    // Unlike the raw pointers around it, this vector retains its nodes: a callout removed from its
    // parent stays alive until it is erased here too.
    cocos2d::Vector<cocos2d::Node*> _callouts;
    std::map<int, int> _priceMap;
    bool _singleCallout = false;
    cocos2d::Node* _tipBubble = nullptr;
    cocos2d::Node* _tipText = nullptr;
    cocos2d::Node* _tipArrow = nullptr;
    W2ELuckyCategory* _luckyBanner = nullptr;
    int _selectedSpecialCategory = 0;
    uint32_t _refreshSeed = 0;
    // The seed of the offer on screen, which a bought offer must not repeat.
    uint32_t _shownSeed = 0;
    bool _eventWords = false;
    AbstractGameboardController* _controller = nullptr;
};
