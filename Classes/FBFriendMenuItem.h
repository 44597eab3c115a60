#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/Widget.h"

namespace cocos2d {
class Sprite;
namespace ui {
class CheckBox;
class Text;
}  // namespace ui
}  // namespace cocos2d

// One person of a friend list: picture, name, a status text and an optional check box. A friend who
// plays carries his social id, a person to invite his invite token and picture address. The drawn parts
// are made the first time the row is drawn near the screen, so a list of thousands costs little until
// it is scrolled; the same goes for the picture, which is asked for once per social id.
class FBFriendMenuItem : public cocos2d::ui::Widget {
public:
    using ClickCallback = std::function<void(FBFriendMenuItem*)>;
    using SelectionCallback = std::function<void(FBFriendMenuItem*, bool selected)>;

    static FBFriendMenuItem* create();
    bool init() override;

    void SetName(const std::string& text);
    const std::string& GetName() const { return _name; }
    // A friend shows his cached picture at once, or asks for it when the row first shows near the screen.
    void SetFacebookId(uint64_t socialId);
    uint64_t GetFacebookId() const { return _socialId; }
    void SetFacebookUserToken(const std::string& token) { _token = token; }
    const std::string& GetFacebookUserToken() const { return _token; }
    // The picture of a person to invite, loaded when the row first shows near the screen.
    void LoadImage(const std::string& url);
    void SetStatusText(const std::string& text);
    const std::string& GetStatusText() const { return _status; }
    void SetSeparatorVisible(bool visible);
    void SetCheckBoxVisible(bool visible);
    bool IsCheckBoxVisible() const { return _checkBoxVisible; }
    bool IsSelected() const { return _selected; }
    // Calls no callback.
    void SetSelection(bool selected);
    void SetClickCallback(ClickCallback callback) { _clickCallback = std::move(callback); }
    void SetSelectionCallback(SelectionCallback callback) { _selectionCallback = std::move(callback); }

    void OnClicked(cocos2d::Ref* sender);
    void OnCheckBoxSelected(bool selected);

    // Whether the drawn parts have been made.
    bool HasParts() const { return _nameLabel != nullptr; }
    // Makes the drawn parts now (normally done when the row is first drawn near the screen).
    void BuildParts();
    cocos2d::ui::Text* GetNameLabel() const { return _nameLabel; }
    cocos2d::ui::Text* GetStatusLabel() const { return _statusLabel; }
    cocos2d::ui::CheckBox* GetCheckBox() const { return _checkBox; }
    cocos2d::Sprite* GetPicture() const { return _picture; }
    bool IsPictureShown() const { return _pictureShown; }

    void visit(cocos2d::Renderer* renderer, const cocos2d::Mat4& parentTransform,
               uint32_t parentFlags) override;

private:
    bool IsNearScreen(const cocos2d::Mat4& parentTransform) const;
    void BuildPicture();
    void ShowCachedPicture();
    void FitPicture();
    void PlaceLabels();

    uint64_t _socialId = 0;
    std::string _token;
    std::string _name = "Test User";
    std::string _status;
    std::string _pictureUrl;
    bool _selected = false;
    bool _checkBoxVisible = false;
    bool _separatorVisible = true;
    bool _pictureShown = false;
    // The last frame passed the row by (far from the screen): its drawn place is out of date.
    bool _skippedFar = false;
    cocos2d::Sprite* _background = nullptr;
    cocos2d::Sprite* _separator = nullptr;
    cocos2d::Sprite* _picture = nullptr;
    cocos2d::ui::Text* _nameLabel = nullptr;
    cocos2d::ui::Text* _statusLabel = nullptr;
    cocos2d::ui::CheckBox* _checkBox = nullptr;
    ClickCallback _clickCallback;
    SelectionCallback _selectionCallback;
};
