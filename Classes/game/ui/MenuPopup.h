#pragma once

#include <string>
#include <utility>

#include "2d/Node.h"
#include "game/ui/Popup.h"

class ProgressBarV2;

// The row builder for lists that live inside screens: games lists, leaderboards, progress and other
// menus. It keeps the rows, tags and reports of the popup builder, but never swallows a touch (a
// scroll view behind the list keeps scrolling), any movement cancels a tap, a short drag to the right
// on a row with a carat reveals a delete button, and row sounds follow its own sound flag.
class MenuPopup : public Popup, public cocos2d::Node {
public:
    // The child of a row sprite that marks the row as deletable.
    static const char* const caratChild;
    static const char* const kDeleteButton;
    static const char* const menuItemSpritePiece;
    // How far to the right the first movement of a touch must go to reveal the delete button.
    static constexpr float kSwipeDistance = 3.0f;

    // The list's left edge is position.x plus a fortieth of the visible width; its top is position.y.
    MenuPopup(cocos2d::Layer* owner, IMenuCallback* callback, cocos2d::Vec2 position);
    ~MenuPopup() override;

    void setSwipeToDelete(bool on) { m_swipeToDelete = on; }
    void CreatePopup() override;
    void PlaceChildObjects() override;
    // The width of a row and the height of all rows; valid after CreatePopup.
    cocos2d::Size GetPopupSize();

    // --- Rows (each returns the new 1-based tag, or -1 when no row item could be made) ---

    // A row background with the corner or edge pieces of the clip; the pieces keep their colours.
    virtual cocos2d::Sprite* CreateMenuSprite(std::string image, int height, int unused, const cocos2d::Color3B& colour,
                                              _typeClip clip);
    virtual int AddItemWithProgressbarAndIcons(std::string image, std::string title, std::string subtitle,
                                               _textProperties& style, ProgressBarV2* bar, cocos2d::Sprite* icon,
                                               std::string rightIcon, _typeClip clip, const cocos2d::Color3B& colour,
                                               bool enabled);
    virtual int AddItemWithTextAndProgressBar(std::string image, std::string text, _textProperties& style,
                                              ProgressBarV2* bar, _typeClip clip, bool enabled);
    virtual int AddItemWithMultiTextAndOptionsForLeaderBoard(std::string image, _multiLineItemText texts,
                                                             cocos2d::Sprite* avatar, std::string rankFrame,
                                                             std::string arrow, std::string scoreBadge,
                                                             std::string score, std::string flagText, _typeClip clip,
                                                             const cocos2d::Color3B& rowColour,
                                                             const cocos2d::Color3B& badgeColour, bool showScore,
                                                             bool enabled);
    virtual int AddItemWithMultiTextAndIconsAndStreakCount(std::string image, _multiLineItemText texts,
                                                           std::string icon, std::string frame, std::string carat,
                                                           std::string flagText, _typeClip clip);
    virtual int AddItemWithMultiTextAndIconsAndStreakCount(std::string image, _multiLineItemText texts,
                                                           cocos2d::Sprite* avatar, std::string frame,
                                                           std::string carat, std::string flagText, _typeClip clip);
    virtual int AddItemWithMultiTextAndOptionsAndStreakCount(std::string image, _multiLineItemText texts,
                                                             std::string avatarFrame, std::string frame,
                                                             std::string option2, std::string option1,
                                                             std::string flagText, _typeClip clip);
    virtual int AddItemWithMultiTextAndOptionsAndStreakCount(std::string image, _multiLineItemText texts,
                                                             cocos2d::Sprite* avatar, std::string frame,
                                                             std::string option2, std::string option1,
                                                             std::string flagText, _typeClip clip);
    virtual int AddItemWithMultiTextAndOptionsAndStreakCount(std::string image, _multiLineItemText texts,
                                                             std::string frame, cocos2d::Sprite* avatar,
                                                             std::string option2, std::string option1,
                                                             std::string flagText, _typeClip clip);
    int AddItemWithMultiTextAndSpinner(const std::string& image, _multiLineItemText texts, const std::string& icon,
                                       const std::string& frame, cocos2d::Sprite* spinner, _typeClip clip,
                                       const cocos2d::Color3B& colour, bool enabled, bool tall) override;

protected:
    bool onListTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    // The rows [first, last) a touch at this world point may fall on.
    std::pair<ssize_t, ssize_t> rowsNear(const cocos2d::Vec2& location) const;
    void onListTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onListTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    cocos2d::Vec2 m_swipeStart;
    cocos2d::Vec2 m_currentTouch;
    float m_listHeight = 0;
    bool m_rowHit = false;
    bool m_rowMoved = false;
    cocos2d::Sprite* m_pressedRow = nullptr;
    cocos2d::MenuItem* m_pressedRowItem = nullptr;
    bool m_swipeToDelete = true;

private:
    void playPressSound(cocos2d::Sprite* row, const cocos2d::Vec2& location);
    _typeofSubMenuItemAction releaseAction(cocos2d::Sprite* row, int tag, const cocos2d::Vec2& location);
    void addDeleteButton(cocos2d::Sprite* row);
    void reportDelete(cocos2d::Node* button);
    int registerRow(cocos2d::Sprite* row, cocos2d::MenuItem* item, bool enabled);
    float rowBackground(cocos2d::Sprite* row, _typeClip clip, float height);
    void addFlagBadge(cocos2d::MenuItem* item, const std::string& text, float y, const cocos2d::Color3B* tint);
    int addOptionsRow(const std::string& image, const _multiLineItemText& texts, cocos2d::Sprite* avatar,
                      const std::string& frame, const std::string& option2, const std::string& option1,
                      const std::string& flagText, _typeClip clip, bool avatarFirst);
};
