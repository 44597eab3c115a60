/*
 * Asks a yes/no question about one named friend and hands the answer to a callback. create keeps
 * the name and id, init puts the name into the localised text and builds the rows, and
 * OnClickHandler answers and removes the layer. The callback has to be set after create and before
 * the tap; without one the popup just closes.
 */
#include "CreateLeaderboardGame.h"

#include <new>
#include <utility>

#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "game/ui/YesNoPopup.h"
#include "game/ui/_multiLineItemText.h"
#include "game/ui/_textProperties.h"

using namespace cocos2d;

namespace {

_textProperties ClgShadowed(const std::string& font, int size) {
    _textProperties style(font, size, Color3B(DisplaySettings::ColorWhite));
    style.shadowEnabled = true;
    return style;
}

}  // namespace

CreateLeaderboardGame* CreateLeaderboardGame::create(std::string name, uint64_t socialId) {
    auto* made = new (std::nothrow) CreateLeaderboardGame(std::move(name), socialId);
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    // If init gave up halfway, the destructor also frees the builder it had already made.
    delete made;
    return nullptr;
}

CreateLeaderboardGame::CreateLeaderboardGame(std::string name, uint64_t socialId)
    : m_name(std::move(name)), m_socialId(socialId) {}

CreateLeaderboardGame::~CreateLeaderboardGame() {
    m_callback = nullptr;
    m_name.clear();
    delete m_builder;
}

bool CreateLeaderboardGame::init() {
    if (!Layer::init()) return false;
    LocalizationManager* texts = LocalizationManager::GetInstance();
    m_builder = new YesNoPopup(nullptr, this, Vec2::ZERO);
    // The name is put in once: text in it that looks like a placeholder stays as it is.
    m_question = texts->FormatString(texts->GetLanguageString("create_facebook_game_menu.tip"),
                                     "facebook_user_name", m_name);
    _multiLineItemText header;
    header.line1 = texts->GetLanguageString("create_game_menu.title");
    header.line1Style = ClgShadowed(Fonts::GOTHAM_BLACK, 10);
    header.line2 = m_question;
    header.line2Style = ClgShadowed(Fonts::GOTHAMNARROW_MEDIUM, 8);
    header.line3Style = header.line2Style;
    // A negative result means the builder did not add the row. init then fails and create returns
    // null, so callers never get a popup that lacks its question or its buttons.
    if (m_builder->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png",
                                              "", header, kClipTop, Color3B::WHITE, false) < 0)
        return false;
    _textProperties button = ClgShadowed(Fonts::GOTHAM_BLACK, 9);
    _textProperties yes = button;
    if (m_builder->AddItemWithButtonsLeftRight(
            "MenuItem.png", texts->GetLanguageString("yes_no_menu_item.no"),
            texts->GetLanguageString("yes_no_menu_item.yes"), button, yes, kClipBottom) < 0)
        return false;
    m_builder->CreatePopup();
    addChild(LayerColor::create(Color4B(1, 21, 37, 125)));
    addChild(m_builder->GetPopup(), 1);
    return true;
}

// The answer is given once; the popup goes while its own tap is still being reported, so it stays alive
// until the frame ends.
void CreateLeaderboardGame::OnClickHandler(int, _typeofSubMenuItemAction action, Touch*, Event*) {
    // Other actions leave the popup open and its callback in place.
    if (action != kActionYes && action != kActionNo) return;
    // Taken out and cleared before the call, so a second tap finds nothing to answer.
    std::function<void(void*)> answer = std::move(m_callback);
    m_callback = nullptr;
    // The extra reference is handed to the autorelease pool, so neither the callback nor the
    // removal below can free the popup while this handler runs.
    retain();
    autorelease();
    if (answer)
        answer(action == kActionYes ? reinterpret_cast<void*>(static_cast<uintptr_t>(m_socialId)) : nullptr);
    removeFromParentAndCleanup(true);
}
