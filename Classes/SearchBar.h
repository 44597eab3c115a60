#pragma once

#include <functional>
#include <string>

#include "game/ui/CCUIMargin.h"
#include "ui/EditBox.h"
#include "ui/EditBoxDelegate.h"
#include "ui/Widget.h"

namespace cocos2d {
class Label;
class LayerColor;
namespace ui {
class CheckBox;
class Scale9Sprite;
}  // namespace ui
}  // namespace cocos2d

// The strip above a friend picker: a search field with a magnifier on the top row, a select-all label
// and check box on the bottom row. The search text is reported when the keyboard's search key is
// pressed, the check box's state when the player toggles it.
class SearchBar : public cocos2d::ui::Widget, public cocos2d::ui::EditBoxDelegate {
public:
    // The longest search text the field takes.
    static constexpr int kMaxSearchLength = 40;

    static SearchBar* create();

    void setSearchCallback(std::function<void(const std::string&)> callback) { _searchCallback = std::move(callback); }
    void setSelectAllCallback(std::function<void(bool)> callback) { _selectAllCallback = std::move(callback); }

    virtual CCUIMargin getMargin() const { return _margin; }
    // A margin equal to the current one changes nothing; another lays the bar out again.
    virtual void setMargin(const CCUIMargin& margin);
    virtual bool isSelectAllSelected() const;
    // Calls no callback.
    virtual void setSelectAllSelected(bool selected);
    // Reads the field's text into the stored search text.
    virtual const std::string& getSearchText();
    // Puts the text in the field only when it differs from the stored one.
    virtual void setSearchText(const std::string& text);
    virtual void Layout();
    // The height that holds both rows inside the margins without overlap; the field's height follows
    // the magnifier's art, so it may exceed the nominal 40.
    float getFittingHeight() const;
    void editBoxReturn(cocos2d::ui::EditBox* editBox) override;

    bool init() override;
    void setContentSize(const cocos2d::Size& size) override;

    cocos2d::ui::EditBox* getEditBox() const { return _editBox; }
    cocos2d::ui::Scale9Sprite* getIconBox() const { return _iconBox; }
    cocos2d::Label* getSelectAllLabel() const { return _selectAllLabel; }
    cocos2d::ui::CheckBox* getCheckBox() const { return _checkBox; }

protected:
    SearchBar() = default;

    void onSelectAllChanged(bool selected);

    cocos2d::LayerColor* _background = nullptr;
    cocos2d::ui::Scale9Sprite* _iconBox = nullptr;
    cocos2d::ui::EditBox* _editBox = nullptr;
    cocos2d::Label* _selectAllLabel = nullptr;
    cocos2d::ui::CheckBox* _checkBox = nullptr;
    CCUIMargin _margin;
    std::string _searchText;
    std::function<void(const std::string&)> _searchCallback;
    std::function<void(bool)> _selectAllCallback;
};
