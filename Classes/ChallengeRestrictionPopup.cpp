/*
 * Puts a message box over a dimming layer and, on its Okay tap, sends the gameboard to its start
 * state and removes itself. initWith() lays the box out from top to bottom: header with the number
 * filled in, separator, Okay row. The tag kept for the Okay row ties the later tap in
 * OnClickHandler() to it. create() returns an autoreleased object, so it must be added to a parent
 * to live on.
 */
#include "ChallengeRestrictionPopup.h"

#include <new>

#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/Popup.h"
#include "game/ui/_multiLineItemText.h"
#include "game/ui/_textProperties.h"

using namespace cocos2d;

ChallengeRestrictionPopup* ChallengeRestrictionPopup::create(const std::string& pendingGames) {
    auto* made = new (std::nothrow) ChallengeRestrictionPopup();
    if (made != nullptr && made->initWith(pendingGames)) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

ChallengeRestrictionPopup::~ChallengeRestrictionPopup() {
    delete m_builder;
}

bool ChallengeRestrictionPopup::initWith(const std::string& pendingGames) {
    if (!Layer::init()) return false;
    LocalizationManager* texts = LocalizationManager::GetInstance();
    m_builder = new Popup(this, this);
    // Lowers the top of the box by an eighth of the visible height before any row is added; a
    // height of 500 gives 62, as the cast drops the fraction.
    m_builder->SetBeginTopPos(m_builder->GetBeginTopPos() -
                              static_cast<int>(Director::getInstance()->getVisibleSize().height / 8));
    m_body = texts->FormatString(texts->GetLanguageString("weekly_challenge.home_screen.requirements.error"),
                                 "pending_games", pendingGames);
    _multiLineItemText header;
    header.line1 = texts->GetLanguageString("weekly_challenge.home_screen.requirements.error_title");
    header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    header.line1Style.shadowEnabled = true;
    header.line1Style.shadowColor = Color4B::BLACK;
    header.line2 = m_body;
    header.line2Style = _textProperties(Fonts::GOTHAMNARROW_BOOK, 6, Color3B::WHITE);
    header.line3Style = header.line2Style;
    // A negative result means the header could not be added; initWith() then fails and create()
    // returns null.
    if (m_builder->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png",
                                              "", header, kClipTop, Color3B::WHITE, false) < 0)
        return false;
    m_builder->AddHeaderItemSeperator("left_stretcher.png", Color3B::WHITE);
    _textProperties okay(Fonts::GOTHAM_BLACK, 10, Color3B(DisplaySettings::ColorSkyBlue));
    m_okayTag = m_builder->AddItemWithText("MenuItem.png", texts->GetLanguageString("message_box.okay"), okay,
                                           kClipBottom, Color3B::WHITE, true);
    if (m_okayTag < 0) return false;
    m_builder->CreatePopup();
    // The dimmer sits at the default order 0 and the box at 1, so the box is drawn over it.
    addChild(LayerColor::create(Color4B(1, 21, 37, 125)));
    addChild(m_builder->GetPopup(), 1);
    return true;
}

// The popup goes while its own tap is still being reported: it stays alive until the frame ends.
void ChallengeRestrictionPopup::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    if (tag != m_okayTag) return;
    Model::sharedModel()
        ->get<GameboardModel>(Model::GAMEBOARD)
        ->setState(GameboardModel::STATE_BLITZQUIZ_START, true, true);
    // retain() has to precede removeFromParent(), which drops the parent's reference and perhaps
    // the last one; autorelease() balances it later.
    retain();
    autorelease();
    removeFromParent();
}
