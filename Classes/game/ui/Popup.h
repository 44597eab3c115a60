/*
 * Assembles a menu from rows that an owner adds one at a time, then turns touches on those rows
 * into calls on the owner's callback. The Add methods hand finished sprites and menu items to two
 * parallel lists, while a running counter supplies the tags by which rows are addressed
 * afterwards. CreatePopup turns the collected rows into one menu, so the order is rows first,
 * CreatePopup once, GetPopup last. The touch handlers then work on the same lists: a hit box per
 * list position, a choice of action inside the row, and a few pressed-row fields that let the tint
 * be undone.
 */
#pragma once

#include <map>
#include <string>
#include <unordered_set>

#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "game/ui/IMenuCallback.h"
#include "game/ui/IconProperties_t.h"
#include "game/ui/PopupTypes.h"
#include "game/ui/_multiLineItemText.h"
#include "game/ui/_textProperties.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "ui/EditBox.h"
#include "ui/EditBoxDelegate.h"
#include "ui/Widget.h"

namespace cocos2d {
// Forward declarations are enough for these, since the header uses them only through pointers and
// references. Sprite and MenuItem need their full headers because cocos2d::Vector checks at
// compile time that its element type converts to Ref*.
class __String;
class Event;
class Label;
class Layer;
class Menu;
class Node;
class Touch;
namespace ui {
class Scale9Sprite;
}
}  // namespace cocos2d

class AppWillEnterForegroundEvent;
class CustomButton;

// The row-based popup builder. An owner adds rows one by one (each returns its 1-based tag), calls
// CreatePopup and adds GetPopup() to its own layer; taps on rows come back through IMenuCallback with
// the row's tag and the part of the row that was hit. The builder is a plain object: the nodes it
// makes belong to the scene graph once the owner adds the menu.
class Popup : public cocos2d::ui::EditBoxDelegate {
public:
    // Both arguments are kept as plain pointers, which do not keep their targets alive. The owner
    // and the callback therefore have to exist for as long as the popup can still receive touches.
    Popup(cocos2d::Layer* owner, IMenuCallback* callback);
    // The popup is not a cocos2d Ref, so no reference count holds it. An EditBox stores its
    // delegate as a plain pointer too, so the popup must outlive any edit row that still reports
    // to it.
    ~Popup() override;
    // Copies would share the menu, the pressed-row pointers and the callback, and two builders
    // would then act on the same nodes. Deleting the copy operations also leaves the class without
    // implicit moves, so pass it by pointer or reference.
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    // Edit rows only click.
    void editBoxEditingDidBegin(cocos2d::ui::EditBox* editBox) override;
    void editBoxEditingDidEnd(cocos2d::ui::EditBox* editBox) override;
    // This is the one pure virtual method of EditBoxDelegate; without an override here Popup would
    // be abstract and could not be constructed.
    void editBoxReturn(cocos2d::ui::EditBox* editBox) override;

    // Header rows (types 0 and 1): never tinted, silent unless their option button is hit.
    virtual int AddHeaderWithText(const std::string& background, const std::string& text,
                                  _textProperties& style, _typeClip clip, const cocos2d::Color3B& color);
    // Headers draw their tags from the same sequence as items. A header added first gets 1 and the
    // item after it gets 2, so an owner should keep the returned tags instead of counting its
    // items.
    virtual int AddHeaderWithText2(const std::string& background, const std::string& edge,
                                   const std::string& text, _textProperties& style, _typeClip clip,
                                   const cocos2d::Color3B& color);
    virtual int AddHeaderWithMultilineText(const std::string& background, const std::string& leftEdge,
                                           const std::string& rightEdge, const std::string& optionIcon,
                                           _multiLineItemText texts, _typeClip clip,
                                           const cocos2d::Color3B& color, bool systemFont);
    virtual int AddHeaderWithMultilineTextAndIcons(const std::string& background, const std::string& edge,
                                                   const std::string& iconA, const std::string& iconB,
                                                   _multiLineItemText texts, const cocos2d::Vec2& positionA,
                                                   const cocos2d::Vec2& positionB, _typeClip clip,
                                                   const cocos2d::Color3B& color);
    virtual int AddHeaderWithTextAndOptions(const std::string& background, const std::string& edge,
                                            const std::string& text, _textProperties& style,
                                            const std::string& leftIcon, const std::string& rightIcon,
                                            _typeClip clip, const cocos2d::Color3B& color);
    virtual int AddHeaderWithTextAndImage(const std::string& background, const std::string& edge,
                                          const std::string& text, _textProperties& style,
                                          const std::string& image, const std::string& rightIcon,
                                          _typeClip clip, const cocos2d::Color3B& color,
                                          const cocos2d::Vec2& imagePosition);
    // Placement is picked from the _typeAlignImage values here, whereas AddHeaderWithTextAndImage
    // takes a free position.
    virtual int AddHeaderWithImage(const std::string& background, const std::string& edge,
                                   const std::string& image, const std::string& optionIcon, _typeClip clip,
                                   const cocos2d::Color3B& color, _typeAlignImage align);

    // Single-line item rows (type 4).
    virtual int AddEmptyItem(const std::string& background, _typeClip clip, bool enabled);
    // The style is a non-const reference, so a temporary will not compile and the callee works on
    // the caller's own object. Give rows separate style objects if a change made for one must not
    // show in the next.
    virtual int AddItemWithText(const std::string& background, const std::string& text,
                                _textProperties& style, _typeClip clip, const cocos2d::Color3B& color,
                                bool enabled);
    virtual int AddItemWithOnlineImage(const std::string& background, const std::string& url, _typeClip clip,
                                       const cocos2d::Color3B& color, bool enabled);
    virtual int AddItemWithTextAndIcons(const std::string& background, const std::string& text,
                                        const std::string& subtitle, _textProperties& style,
                                        const std::string& leftIcon, const std::string& rightIcon,
                                        _typeClip clip, const cocos2d::Color3B& color, bool enabled);
    // Differs from the overload above only in the type of the icon argument. A literal nullptr in
    // that place selects this one, because a pointer conversion ranks above building a
    // std::string.
    virtual int AddItemWithTextAndIcons(const std::string& background, const std::string& text,
                                        const std::string& subtitle, _textProperties& style,
                                        cocos2d::Sprite* icon, const std::string& rightIcon, _typeClip clip,
                                        const cocos2d::Color3B& color, bool enabled);
    virtual int AddSingleRoundedNode(const std::string& background, const std::string& text,
                                     const std::string& edgeFrame, _textProperties& style,
                                     cocos2d::Sprite* icon, const std::string& arrow, _typeClip clip,
                                     const cocos2d::Color3B& color, bool enabled);
    // The same row without a subtitle. With eight arguments instead of nine, it cannot be confused
    // with the two overloads that take one.
    virtual int AddItemWithTextAndIcons(const std::string& background, const std::string& text,
                                        _textProperties& style, cocos2d::Sprite* icon,
                                        const std::string& rightIcon, _typeClip clip,
                                        const cocos2d::Color3B& color, bool enabled);

    // Multi-line item rows (type 2, the options row type 8): two or three lines of text beside icons.
    virtual int AddItemWithMultiText(const std::string& background, _multiLineItemText texts, _typeClip clip,
                                     const cocos2d::Color3B& color, bool enabled);
    // Only the first two lines of badges are shown; the row never reacts to touches.
    virtual int AddBadgeItemWithMultiText(const std::string& background, const std::string& title,
                                          const std::map<int, std::map<std::string, bool>>& badges, _typeClip clip,
                                          const cocos2d::Color3B& color, bool enabled);
    // The three overloads of this name take eleven, ten and eight arguments. Leaving out
    // leftIconType here does not fall through to the sprite overload, although the count would
    // then match, because a string does not convert to a Sprite pointer.
    virtual int AddItemWithMultiTextAndIcons(const std::string& background, _multiLineItemText texts,
                                             const std::string& leftIcon, const std::string& extraIcon,
                                             const std::string& rightIcon, _typeClip clip,
                                             const cocos2d::Color3B& color, bool enabled, bool tall,
                                             cocos2d::ui::Widget::TextureResType leftIconType, bool grey);
    virtual int AddItemWithMultiTextAndIcons(const std::string& background, _multiLineItemText texts,
                                             cocos2d::Sprite* icon, const std::string& extraIcon,
                                             const std::string& rightIcon, _typeClip clip,
                                             const cocos2d::Color3B& color, bool enabled, bool tall, bool grey);
    // Unlike its two namesakes, this overload takes the texts by reference, so it works on the
    // caller's object and not on a copy. The same holds for both icon descriptions.
    virtual int AddItemWithMultiTextAndIcons(const std::string& background, _multiLineItemText& texts,
                                             IconProperties_t& leftIcon, IconProperties_t& rightIcon, bool caret,
                                             _typeClip clip, const cocos2d::Color3B& color, bool enabled);
    // An owner that hides this row's options must still expect their actions from the callback,
    // since hiding a node does not take away its touch area.
    virtual int AddItemWithMultiTextAndOptions(const std::string& background, _multiLineItemText texts,
                                               cocos2d::Sprite* avatar, const std::string& icon,
                                               const std::string& optionA, const std::string& optionB, _typeClip clip,
                                               const cocos2d::Color3B& color, bool enabled);
    // A dimmed placeholder row while its content loads.
    virtual int AddItemWithMultiTextAndSpinner(const std::string& background, _multiLineItemText texts,
                                               const std::string& icon, const std::string& overlay,
                                               cocos2d::Sprite* spinner, _typeClip clip, const cocos2d::Color3B& color,
                                               bool enabled, bool tall);

    // Choice rows.
    virtual int AddItemWithButtonsLeftRight(const std::string& background, const std::string& leftText,
                                            const std::string& rightText, _typeClip clip,
                                            const cocos2d::Color4B& leftColor,
                                            const cocos2d::Color4B& rightColor, float leftFontSize,
                                            float rightFontSize, const std::string& leftFont,
                                            const std::string& rightFont, const cocos2d::Color3B& unused);
    // The initial selection is set per row through the selected flag, and nothing in the signature
    // names a group. The caller has to pass true for at most one row if the choice is meant to be
    // exclusive.
    virtual int AddItemWithTextAndRadioCheckIcon(const std::string& background, const std::string& text,
                                                 _textProperties& style, const std::string& checkMark,
                                                 bool selected, _typeClip clip, const cocos2d::Color3B& color,
                                                 bool enabled, bool systemFont);
    // The off icon comes before the on icon. Both are plain strings, so swapping them compiles and
    // shows the opposite state.
    virtual int AddItemWithTextAndToggleIcon(const std::string& background, const std::string& text,
                                             _textProperties& style, const std::string& offIcon,
                                             const std::string& onIcon, bool on, _typeClip clip,
                                             const cocos2d::Color3B& color, bool enabled);
    virtual int AddItemWithMultilineTextAndToggleIcon(const std::string& background, _multiLineItemText texts,
                                                      const std::string& offIcon, const std::string& onIcon,
                                                      bool on, _typeClip clip, const cocos2d::Color3B& color,
                                                      bool enabled);

    // Hides option nodes of the rows with the tag; their areas still answer taps. Always false.
    virtual bool RemoveSubMenuItemOptions(int tag, bool hideSecondOption, bool hideOptionButton);
    // The same for the rows of every tag in the set, in one pass over the rows (long lists).
    void RemoveSubMenuItemOptions(const std::unordered_set<int>& tags, bool hideSecondOption,
                                  bool hideOptionButton);

    // The header separator counts a row but carries no tag and returns the count from before it; the
    // item separator counts two rows and returns the first of them.
    virtual int AddHeaderItemSeperator(const std::string& line, const cocos2d::Color3B& color);
    // Worked example for both separators: with three rows counted, the header separator returns 3
    // and the next row gets tag 5, while the item separator returns 4 and the next row gets tag 6.
    // Tags therefore have gaps, and the tag after a separator should be read from the next Add
    // call, not computed.
    virtual int AddItemSeperator(const std::string& line, const cocos2d::Color3B& unused);
    virtual int AddText(const std::string& background, const std::string& text, _textProperties& style,
                        _typeClip clip, const cocos2d::Color3B& color, bool enabled, float heightFactor);
    virtual int AddWrapText(const std::string& background, const std::string& text, _textProperties& style,
                            _typeClip clip, const cocos2d::Color3B& color, bool enabled, float heightFactor);
    virtual int AddClickableText(const std::string& background, const std::string& text,
                                 _textProperties& style, _typeClip clip, const cocos2d::Color3B& color,
                                 bool enabled, float heightFactor);
    // The two text arguments are neighbours of the same type, and so are the two colours. A
    // swapped pair compiles without complaint, so check the order at each call.
    virtual int AddEditControl(const std::string& background, const std::string& unusedText,
                               const std::string& placeholder, _textProperties& style, _typeClip clip,
                               cocos2d::ui::EditBox::InputMode inputMode, const cocos2d::Color3B& color,
                               const cocos2d::Color3B& unusedColor, bool password, float heightFactor,
                               _typePadding placement);
    // A cocos2d node can have only one parent, so pass a node that is not yet attached anywhere,
    // and a separate node for each row.
    virtual int AddNodeItem(const std::string& background, cocos2d::Node* node, _typeClip clip,
                            const cocos2d::Vec2& relativePosition, const cocos2d::Color3B& color,
                            bool enabled);
    virtual int AddItemWithCustomButton(const std::string& background, CustomButton* button, _typeClip clip,
                                        const cocos2d::Vec2& relativePosition, bool enabled);
    // The same row with its height given by the caller. The extra float comes before the clip
    // argument, and the argument count alone separates the two overloads.
    virtual int AddNodeItem(const std::string& background, cocos2d::Node* node, float rowHeight,
                            _typeClip clip, const cocos2d::Vec2& relativePosition,
                            const cocos2d::Color3B& color, bool enabled);

    // The edit box of the edit row with this tag.
    virtual std::string GetEditText(int tag);
    virtual bool SetEditText(int tag, std::string text);
    virtual void SetModalEnabled(bool modal);
    virtual bool GetModalEnabled();
    // Builds the menu and the touch handling; call once, after the last row.
    virtual void CreatePopup();
    // The pointer starts as null and CreatePopup is what builds the menu, so call this afterwards.
    // The plain pointer holds no reference; adding the menu to a layer is what keeps it alive.
    virtual cocos2d::Menu* GetPopup();
    virtual int GetBeginTopPos();
    // Positions are whole numbers: a float argument such as 100.7 is cut to 100 on the way in.
    virtual void SetBeginTopPos(int top);
    virtual void SetBeginLeftPos(int left);
    using cocos2d::ui::EditBoxDelegate::editBoxTextChanged;
    // This is a new overload and not an override, because the delegate's own method takes a
    // std::string. The using declaration keeps that inherited version visible; without it, this
    // name would hide it.
    virtual void editBoxTextChanged(cocos2d::ui::EditBox* editBox, cocos2d::__String& text);
    virtual bool getIsSoundEnabled();
    virtual void setIsSoundEnabled(bool enabled);
    virtual void PlaceChildObjects();
    virtual bool CheckRadioIcon(int tag);
    // Takes no tag, so it addresses the radio rows of the whole popup. Two independent groups in
    // one popup cannot be cleared separately through it.
    virtual void UncheckAllRadioIcons();
    virtual void CreateHorizontalItems(cocos2d::Node* parent, int count, float width, float height,
                                       _typeClip clip, const cocos2d::Color3B& unused);
    virtual void SetRelativePosition(cocos2d::Node* frame, cocos2d::Node* node,
                                     const cocos2d::Vec2& relative);
    // Back from the background: a pressed row loses its tint.
    virtual void callbackfunc(AppWillEnterForegroundEvent* event);

    // Returned by value, so a size read earlier does not follow rows added later.
    cocos2d::Size GetPopupSize();
    // "ON_CLICK" and "ON_RELEASE" play the press and release sounds.
    void playSound(const std::string& name);
    // The flags run clockwise from the bottom left, not in reading order. Four bools in a row are
    // interchangeable to the compiler, so a mistaken order goes unnoticed until the corners look
    // wrong.
    static cocos2d::ui::Scale9Sprite* CreateClippedBg(bool bottomLeft, bool topLeft, bool topRight,
                                                      bool bottomRight);

    // The geometry captured at construction, for owners and tests.
    int GetPopupWidth() const { return m_popupWidth; }
    int GetBeginLeftPos() const { return m_leftPos; }
    int GetInnerWidth() const { return m_innerWidth; }
    int GetEditBoxUnit() const { return m_editBoxUnit; }

protected:
    // Appends a finished row; the two lists stay index for index parallel.
    void AddRow(cocos2d::Sprite* rowSprite, cocos2d::MenuItem* rowItem);
    // The usual row item: a plain item for the bottom corner set, else the clipper's.
    cocos2d::MenuItem* MakeRowItem(cocos2d::Sprite* rowSprite, _typeClip clip, bool plain);
    // Increments before returning, so the first tag is 1 and the counter always equals the last
    // number handed out. Call it once per counted row; a second call for the same row leaves a
    // gap.
    int NextTag() { return ++m_rowCounter; }
    // Setter and getter are static and cannot reach a popup's fields, so the type must be found
    // from the node alone. A type changed on one side has to match what the other side reads.
    static void SetRowType(cocos2d::Node* rowSprite, int type);
    static int RowType(cocos2d::Node* node);

    void StyleMultilineTitles(cocos2d::Label* title, cocos2d::Label* subtitle,
                              const _multiLineItemText& texts) const;

    // In cocos2d's one-by-one touch handling the return value decides whether this popup claims
    // the touch. The moved and ended calls follow only for a touch that was claimed here.
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    // Both leave the pressed row's colour as a touch found it.
    void RestorePressedColour();
    // Takes a zero-based position in the row lists, whereas the public methods take a one-based
    // tag. Both are integers, so mixing them up compiles and silently picks another row.
    cocos2d::Rect HitBox(ssize_t row) const;
    cocos2d::Node* CellUnder(cocos2d::MenuItem* item, const cocos2d::Vec2& pointInItem) const;
    // The two points describe the same touch in different coordinate spaces, one relative to the
    // menu item and one to the row. Swapping them compiles but tests the wrong areas.
    _typeofSubMenuItemAction ChooseAction(int tag, const cocos2d::Vec2& pointInItem,
                                          const cocos2d::Vec2& pointInRow);
    void RegisterForForeground();
    // Works on one list position, while the public methods select rows by tag. With 200 rows and
    // 50 tags, the set version needs 200 set lookups in its single pass, where separate calls
    // would walk the list 50 times.
    void HideRowOptions(ssize_t row, bool hideSecondOption, bool hideOptionButton);

    // Counts tags and separators, not list entries, so use the size of the row lists when
    // iterating.
    int m_rowCounter = 0;
    int m_popupWidth = 0;
    // Kept as a float, unlike the integer positions, so fractional row heights do not lose their
    // remainder as they add up.
    float m_totalHeight = 0;
    int m_leftPos = 0;
    int m_topPos = 0;
    int m_innerWidth = 0;
    int m_separatorThickness = 1;
    float m_shadowOffset = 0.2f;
    int m_editBoxUnit = 0;
    cocos2d::Size m_visibleSize;
    cocos2d::Vec2 m_visibleOrigin;
    bool m_modal = true;
    bool m_touchHit = false;
    bool m_touchMoved = false;
    // This pair and the saved colour hold a single press, so the popup can track only one pressed
    // row at a time. Both are null until something has been pressed and hold no reference of their
    // own.
    cocos2d::Node* m_pressedNode = nullptr;
    cocos2d::MenuItem* m_pressedItem = nullptr;
    // Rows can be added with a colour of their own, so undoing the tint needs the colour from
    // before the press and not a fixed one. White is the neutral start: cocos2d multiplies by the
    // node colour, so a channel of 200 stays 200 x 255 / 255 = 200.
    cocos2d::Color3B m_savedColour = cocos2d::Color3B(255, 255, 255);
    IMenuCallback* m_callback = nullptr;
    cocos2d::Menu* m_menu = nullptr;
    // cocos2d::Vector retains its elements, so the rows stay alive while the popup does, even
    // after the menu has left the scene. Entry i here and entry i in m_rowItems are the same row;
    // insert, remove or reorder in both lists together.
    cocos2d::Vector<cocos2d::Sprite*> m_rowSprites;
    cocos2d::Vector<cocos2d::MenuItem*> m_rowItems;
    cocos2d::Layer* m_owner = nullptr;
    bool m_soundEnabled = true;
    bool m_foregroundRegistered = false;
};
