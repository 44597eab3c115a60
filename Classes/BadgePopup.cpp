/*
 * Looks one badge up in BadgeDictionary and stacks its details as rows in a Popup builder, whose
 * finished menu is shown over a half-transparent layer. Row taps arrive in OnClickHandler, which
 * always posts the back-button notification but closes the popup only for the okay row. The badge
 * must be in the loaded dictionary, otherwise init fails and create returns null.
 */
#include "BadgePopup.h"

#include <map>
#include <new>
#include <string>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "BadgeDictionary.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "game/ui/Popup.h"
#include "game/ui/_textProperties.h"

using namespace cocos2d;

namespace {

// The words in lines as the popup shows them: two or three on one line, four as two and two, five as
// three and two; any other number shows no words.
std::map<int, std::map<std::string, bool>> badgeWordLines(const std::vector<std::string>& words) {
    // The sizes in each case add up to the number of words, so the running index next stays within
    // the list. Five words put 0 to 2 on the first line and 3 and 4 on the second.
    std::vector<size_t> lineSizes;
    switch (words.size()) {
        case 2:
        case 3:
            lineSizes = {words.size()};
            break;
        case 4:
            lineSizes = {2, 2};
            break;
        case 5:
            lineSizes = {3, 2};
            break;
        default:
            return {};
    }
    std::map<int, std::map<std::string, bool>> lines;
    size_t next = 0;
    for (size_t line = 0; line < lineSizes.size(); ++line) {
        // The inner map is keyed by the word, so a line comes out in alphabetical rather than
        // badge order, and a word repeated within a line appears once.
        for (size_t i = 0; i < lineSizes[line]; ++i, ++next)
            lines[static_cast<int>(line)][words[next]] =
                BadgeDictionary::GetInstance()->IsWordDrawn(words[next]);
    }
    return lines;
}

}  // namespace

BadgePopup* BadgePopup::create(unsigned int badgeId) {
    auto* made = new (std::nothrow) BadgePopup();
    if (made != nullptr && made->init(badgeId)) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

BadgePopup::~BadgePopup() = default;

bool BadgePopup::init(unsigned int badgeId) {
    if (!Layer::init()) return false;
    const auto& badges = BadgeDictionary::GetInstance()->GetMap();
    const auto found = badges.find(badgeId);
    if (found == badges.end()) return false;
    const BadgeWords& badge = found->second;
    m_popup = std::make_unique<Popup>(this, this);
    _textProperties title(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    m_headerTag = m_popup->AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png", badge.name, title,
                                              kClipTop, Color3B::WHITE);
    m_popup->AddHeaderItemSeperator("left_stretcher.png", Color3B::WHITE);
    // The same test BadgeScene uses for its tiles, so tile and popup agree on whether the badge is
    // complete.
    const bool complete =
        BadgeDictionary::GetInstance()->GetWordsDrawn(badgeId) >= static_cast<int>(badge.words.size());
    // A complete badge asks for picture 2 here, while its tile in the collection asks for 1; an
    // incomplete one uses 0 in both.
    m_imageUrl = badge.GetImageUrl(complete ? 2 : 0);
    m_imageTag = m_popup->AddItemWithOnlineImage("MenuItem.png", m_imageUrl, kClipNone, Color3B::WHITE, true);
    m_popup->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
    const auto lines = badgeWordLines(badge.words);
    // Without word lines the sentence is left out together with its separator, so no two
    // separators follow each other.
    if (!lines.empty()) {
        m_popup->AddBadgeItemWithMultiText("MenuItem.png",
                                           "Draw these words to get the " + badge.name + " badge!", lines,
                                           kClipNone, Color3B::WHITE, true);
        m_popup->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
    }
    _textProperties okay(Fonts::GOTHAM_BLACK, 10, Color3B(DisplaySettings::ColorSkyBlue));
    // The tag is kept because OnClickHandler recognises the okay row by it.
    m_okTag = m_popup->AddItemWithText(
        "MenuItem.png", LocalizationManager::GetInstance()->GetLanguageString("drawing_sent_menu.okay"), okay,
        kClipBottom, Color3B::WHITE, true);
    // All rows have been added by now, and the menu fetched below is the one built here.
    m_popup->CreatePopup();
    const Size window = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(Color4B(1, 21, 37, 125), window.width, window.height));
    // One level above the dimming layer, so the menu itself is not darkened.
    addChild(m_popup->GetPopup(), 1);
    return true;
}

void BadgePopup::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    // Sent for every row, before the tag is checked; BadgeScene answers by enabling the back
    // button it disabled when opening the popup.
    __NotificationCenter::getInstance()->postNotification(kEnableBackNotification);
    // Removal waits for an action, so a second tap can still come in; the flag keeps it from
    // queuing another removal.
    if (tag != m_okTag || m_closing) return;
    m_closing = true;
    // The builder is still answering the tap: the popup and the builder go once it has returned.
    runAction(CallFunc::create([this] { removeFromParentAndCleanup(true); }));
}
