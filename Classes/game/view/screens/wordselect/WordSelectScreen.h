#pragma once

#include <map>
#include <string>

#include "base/Vector.h"
#include "game/view/screens/AbstractScreen.h"

namespace cocos2d {
class EventListenerTouchOneByOne;
class Node;
}  // namespace cocos2d

class RefreshWordsEvent;

// A simpler word choice: the turn's word menu and, below a heading, a row of special categories; a
// tapped category replaces everything with that category's words. Registered as screen 3, which no
// state opens.
class WordSelectScreen : public AbstractScreen {
public:
    static constexpr const char* kMenuName = "wordSelectMenuPopup";
    static constexpr int kCategoryTag = 1123;

    static WordSelectScreen* create();
    ~WordSelectScreen() override;

    bool init() override;
    void screenWillAppear() override;
    void screenDidAppear() override {}
    void screenDidDisappear() override {}
    void backButtonHandler(cocos2d::Ref* sender) override;

    void addBackground();
    void loadWordsForTurn(bool refresh);
    void loadSpecialCategories();
    void showWordsInCategory(int categoryId);
    void callbackfunc(RefreshWordsEvent* event);

    const cocos2d::Vector<cocos2d::Node*>& getCategoryNodes() const { return _categoryNodes; }

private:
    WordSelectScreen() = default;
    bool onCategoryTouch(cocos2d::Touch* touch);

    cocos2d::EventListenerTouchOneByOne* _touchListener = nullptr;
    std::map<int, int> _categoryIdByNode;
    std::map<int, std::string> _categoryNames;
    cocos2d::Vector<cocos2d::Node*> _categoryNodes;
};
