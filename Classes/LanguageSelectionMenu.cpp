/*
 * Builds the language popup and turns a tap on it into a return to the earlier state or a switch
 * of language. While building, init remembers the tag the popup gives the header and each row, and
 * OnClickHandler uses these to tell what was tapped. Once a tap has been acted on, _answered
 * blocks further ones, because the screen is then on its way out.
 */
#include "LanguageSelectionMenu.h"

#include "2d/Menu.h"

#include "DictionaryManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "XTracker.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/MenuPopup.h"
#include "game/view/screens/ScreenManager.h"

USING_NS_CC;

namespace {

// The languages whose names the game's fonts cannot draw.
bool NamedInSystemFont(const std::string& locale) {
    return locale == "ko_kr" || locale == "zh_tw" || locale == "zh_cn" || locale == "ja_jp";
}

GameboardModel* LanguageBoard() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

}  // namespace

LanguageSelectionMenu* LanguageSelectionMenu::create() {
    auto* made = new (std::nothrow) LanguageSelectionMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

LanguageSelectionMenu::~LanguageSelectionMenu() {
    // The menu owns the popup; if init failed before creating it, the pointer is null and the
    // delete does nothing.
    delete _popup;
}

bool LanguageSelectionMenu::init() {
    if (!Layer::init()) return false;
    _popup = new MenuPopup(this, this, Vec2::ZERO);
    _textProperties header(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    _headerTag = _popup->AddHeaderWithTextAndOptions(
        "36x96_blue.png", "36x96_blue_left.png",
        LocalizationManager::GetInstance()->GetLanguageString("language_screen.header"), header, "",
        "button_close_up.png", kClipTop, Color3B::WHITE);
    const std::string selected = GameSettings::GetSelectedLocale();
    const auto& languages = GameSettings::GetLanguageNameToLocaleVec();
    _textProperties row(Fonts::GOTHAM_BLACK, 8, Color3B(DisplaySettings::ColorSkyBlue));
    for (size_t i = 0; i < languages.size(); ++i) {
        // The last row closes the list with the bottom clip and has no separator after it: three
        // languages get two separators.
        const bool last = i + 1 == languages.size();
        const std::string& locale = languages[i].locale;
        const int tag = _popup->AddItemWithTextAndRadioCheckIcon(
            "MenuItem.png", languages[i].languageName, row, "icon_check.png", locale == selected,
            last ? kClipBottom : kClipNone, Color3B::WHITE, true, NamedInSystemFont(locale));
        _localeByTag[tag] = locale;
        if (!last) _popup->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
    }
    _popup->CreatePopup();
    addChild(_popup->GetPopup(), 1);
    setContentSize(_popup->GetPopupSize());
    return true;
}

void LanguageSelectionMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    if (_answered) return;
    if (action == kActionOptionButton && tag == _headerTag) return close();
    const auto found = _localeByTag.find(tag);
    if (action == kActionRadio && found != _localeByTag.end()) choose(found->second);
}

void LanguageSelectionMenu::close() {
    GameboardModel* board = LanguageBoard();
    // Without a board nothing is marked as answered, so a later tap can still close the list.
    if (board == nullptr) return;
    _answered = true;
    // The language state is taken off the end of the history first; otherwise the entry read below
    // would lead straight back to this list. An empty history leads to the main state.
    if (!board->getStateHistory().empty() &&
        board->getStateHistory().back() == GameboardModel::STATE_LANGUAGE_SELECTION)
        board->popPreviousState();
    const auto& history = board->getStateHistory();
    board->setState(history.empty() ? GameboardModel::STATE_MAIN : history.back(), true, false);
}

void LanguageSelectionMenu::choose(const std::string& locale) {
    _answered = true;
    // Clearing the screens lets go of the screen this list is on: it lives until the choice is made.
    retain();
    // Balances the retain once the autorelease pool is drained, so the menu and the popup it owns
    // outlast the rest of this tap.
    autorelease();
    // The locale is stored and its texts loaded before the state is set again, because init reads
    // both for the rebuilt list: the check mark and the header.
    GameSettings::SetSelectedLocale(locale);
    LocalizationManager::GetInstance()->LoadLanguage(locale);
    XTracker::GetTracker()->LogLanguage(GameSettings::GetSelectedLocale().c_str(), "language", false);
    ScreenManager::sharedManager()->clearScreen();
    DictionaryManager::GetInstance()->onLocaleChange();
    if (GameboardModel* board = LanguageBoard())
        board->setState(GameboardModel::STATE_LANGUAGE_SELECTION, false, true);
}
