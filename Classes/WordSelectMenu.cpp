/*
 * Lists the offered words as rows and carries the picked one into the gameboard model. init sorts
 * the words, adds the rows and keeps each word in _rows under its row's tag; OnClickHandler looks
 * the tag up and passes the word to takeWord, which stores it, logs it and moves the game to
 * drawing. The header's logo button leads to the refresh popup instead. _enabled is cleared by the
 * first picked word and blocks both paths from then on. Popups are hung on the surrounding screen,
 * found through screen().
 */
#include "WordSelectMenu.h"

#include <algorithm>
#include <new>

#include "2d/Menu.h"
#include "BadgeDictionary.h"
#include "BuyCoinEvent.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "GameDataManager.h"
#include "GetCoins.h"
#include "IncrementalFeatureManager.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "NewTagData.h"
#include "WordRefreshPopup.h"
#include "WordSelectMenuPopup.h"
#include "WordSelectNewScreen.h"
#include "XTracker.h"
#include "base/NotificationCenter.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"

namespace {

// A logged offer part grows by ":" and the next word while it stays under this many characters.
constexpr size_t kLogPartLimit = 45;
// One part for each of the three text arguments that logOffer hands to the tracker.
constexpr int kLogParts = 3;
const char* const kBuyCoinPopupName = "buyCoinPopup";
constexpr int kBuyCoinPopupZOrder = 6;
constexpr int kRefreshPopupZOrder = 2;

std::string text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

std::string difficultyText(int difficulty) {
    switch (difficulty) {
        case 0:
            return text("difficulty.easy");
        case 1:
            return text("difficulty.medium");
        case 2:
            return text("difficulty.hard");
        case 3:
            return text("difficulty.special");
        // A difficulty outside 0 to 3 gives an empty label.
        default:
            return "";
    }
}

bool isEventKind(int kind) {
    return kind == WordSelectMenu::kEventWords || kind == WordSelectMenu::kRefreshedEventWords;
}

GameboardModel* gameboard() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

}  // namespace

WordSelectMenu* WordSelectMenu::create(std::vector<WordListItem> words, int kind, int leftPosition) {
    auto* menu = new (std::nothrow) WordSelectMenu();
    if (menu && menu->init(std::move(words), kind, leftPosition)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

WordSelectMenu::~WordSelectMenu() {
    // takeWord may have unregistered already; the flag keeps that from being done twice.
    if (_buyCoinRegistered)
        EventManager::GetInstance()->UnRegisterForEvent(this, &WordSelectMenu::OnBuyCoinEvent);
    delete _popup;
    _rows.clear();
}

// The coin value comes from rawDifficulty, not from difficulty, so the lowering that init does for
// event words leaves sorting, the shown coins and the model's word value unchanged.
int WordSelectMenu::CoinValue(const WordListItem& word) {
    return word.rawDifficulty;
}

bool WordSelectMenu::init(std::vector<WordListItem> words, int kind, int leftPosition) {
    if (!cocos2d::Layer::init()) return false;
    _kind = kind;
    EventManager::GetInstance()->RegisterForEvent(this, &WordSelectMenu::OnBuyCoinEvent);
    _buyCoinRegistered = true;

    _textProperties header(Fonts::GOTHAM_BLACK, 14,
                           cocos2d::Color3B(DisplaySettings::ColorYellow.r, DisplaySettings::ColorYellow.g,
                                            DisplaySettings::ColorYellow.b));
    header.shadowEnabled = true;
    header.shadowColor = cocos2d::Color4B(224, 125, 0, 255);
    _multiLineItemText row;
    row.line1Style = _textProperties(Fonts::GOTHAMNARROW_BOOK, 7, cocos2d::Color3B::GRAY);
    row.line2Style = _textProperties(Fonts::GOTHAM_BLACK, 12, cocos2d::Color3B::BLACK);

    _enabled = true;
    _popup = new WordSelectMenuPopup(this, this);
    // 0 stands for no position given and leaves the builder's own left edge in place.
    if (leftPosition != 0) _popup->SetBeginLeftPos(leftPosition);
    const bool refreshable = kind != kSpecialCategory && kind != kRefreshedEventWords;
    // An empty picture name is passed for offers that cannot be refreshed. Otherwise a price of 10
    // selects the first picture and every other price the second.
    const std::string refresh = !refreshable ? ""
                                : CurrencyManager::GetInstance()->GetWordRefreshPrice() == 10
                                    ? "button_refresh_10_up.png"
                                    : "button_refresh_5_up.png";
    _popup->AddHeaderWithTextLogo("36x96_light_yellow.png", "36x96_light_yellow_left.png",
                                  "36x96_light_yellow_right.png", text("draw_select_menu.title"), header,
                                  refresh, 13, 2, "icon_pencil_header.png", 0.8f, 0.6f, kClipTop);
    // Logged before the sort, so the log keeps the order in which the words were handed in. The
    // check is needed because logOffer reads the first word.
    if (!words.empty()) logOffer(words);
    if (GameData* game = GameDataManager::GetInstance()->GetActiveGameData()) {
        XTracker::GetTracker()->LogCount("flows", "game_actions", "word_show", "start", nullptr,
                                         std::to_string(game->GetCurrentStreak()).c_str());
    }
    IncrementalFeatureManager* features = IncrementalFeatureManager::GetInstance();
    NewTagData* newTags = features->FindLocalRecord<NewTagData>();
    // Cheapest first, and stable: values 3, 1, 3 become 1, 3, 3 with the two threes in their
    // incoming order.
    std::stable_sort(words.begin(), words.end(), [](const WordListItem& a, const WordListItem& b) {
        return CoinValue(a) < CoinValue(b);
    });
    for (size_t i = 0; i < words.size(); ++i) {
        WordListItem& word = words[i];
        // Changes the word itself, not just its label: an event word of difficulty 3 is shown as
        // hard (2), is stored in _rows that way and reaches the model and the log as 2.
        if (isEventKind(kind)) --word.difficulty;
        row.line1 = difficultyText(word.difficulty);
        row.line2 = word.word;
        bool isNew = false;
        if (newTags != nullptr && newTags->IsNewWord(static_cast<unsigned>(word.id))) {
            // Recorded and saved as soon as the word is offered, whether or not it is picked
            // later.
            newTags->AddUsedNewWordId(static_cast<unsigned>(word.id));
            features->SaveLocalFeature();
            isNew = true;
        }
        const bool badge = BadgeDictionary::GetInstance()->HelpsCompleteBadge(word.word);
        const bool last = i + 1 == words.size();
        const int tag = _popup->AddWordSelectItemWithCoinCount("MenuItem.png", row, "icon_coin_small.png",
                                                               CoinValue(word), badge, isNew,
                                                               last ? kClipBottom : kClipNone);
        // Stored after the difficulty change; the tag returned by the builder is what
        // OnClickHandler receives.
        _rows[tag] = word;
        if (!last) _popup->AddItemSeperator("left_stretcher.png", cocos2d::Color3B::WHITE);
    }
    _popup->CreatePopup();
    addChild(_popup->GetPopup(), 1);
    setContentSize(_popup->GetPopupSize());
    return true;
}

// Packs the words into up to three parts, filling one before starting the next. A part of 40
// characters plus ":" and a word of 4 would reach 45, which is not under the limit, so that word
// opens the next part. A word that starts a part is not cut, however long it is.
void WordSelectMenu::logOffer(const std::vector<WordListItem>& words) const {
    std::string parts[kLogParts];
    int part = 0;
    parts[0] = words.front().word;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i].word;
        if ((parts[part] + ":" + word).size() < kLogPartLimit) {
            parts[part] += ":" + word;
            continue;
        }
        // Stops before a fourth part would be written past the array; this word and the ones after
        // it are not logged.
        if (++part >= kLogParts) break;
        parts[part] = word;
    }
    XTracker::GetTracker()->LogCount("yon_qst", "game_draw",
                                     _kind == kSpecialCategory ? "words_shown_special" : "words_shown",
                                     parts[0].c_str(), parts[1].c_str(), parts[2].c_str());
}

// Looks for the screen in two places: the direct parent and the node two levels above that parent.
// Anywhere else, or with no parent, the result is null and callers must cope with it.
WordSelectNewScreen* WordSelectMenu::screen() {
    cocos2d::Node* parent = getParent();
    if (auto* direct = dynamic_cast<WordSelectNewScreen*>(parent)) return direct;
    for (int up = 0; up < 2 && parent != nullptr; ++up) parent = parent->getParent();
    return parent != nullptr ? dynamic_cast<WordSelectNewScreen*>(parent) : nullptr;
}

void WordSelectMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch*,
                                    cocos2d::Event*) {
    // Decided by the action alone, before the tag is looked up, as the header has no entry in
    // _rows.
    if (action == kActionLogo) return openRefreshPopup();
    const auto row = _rows.find(tag);
    if (row == _rows.end() || !_enabled) return;
    takeWord(row->second);
}

void WordSelectMenu::openRefreshPopup() {
    // A taken word ends the offer; the menu stays visible while the drawing slides in, and coins spent
    // then would buy words that can no longer be picked.
    if (!_enabled) return;
    WordSelectNewScreen* owner = screen();
    if (owner == nullptr) return;
    // One question at a time: a second tap while the popup is up would stack a second purchase.
    if (owner->getChildByName(WordSelectNewScreen::kRefreshPopupName) != nullptr) return;
    // The event purchase is chosen for kEventWords alone; any other kind asks for the normal list.
    auto* popup = WordRefreshPopup::create(_kind == kEventWords ? WordRefreshPopup::EVENT_WORD_REFRESH
                                                                : WordRefreshPopup::NORMAL_WORD_REFRESH);
    if (popup == nullptr) return;
    owner->addChild(popup, kRefreshPopupZOrder, WordSelectNewScreen::kRefreshPopupName);
}

void WordSelectMenu::takeWord(WordListItem item) {
    // Cleared first, so that a further tap cannot pick a second word or open the refresh popup.
    _enabled = false;
    GameboardModel* model = gameboard();
    model->setWordItem(item);
    model->setWord(item.word);
    // Earlier pending badges are cleared before the check, so that what is pending afterwards
    // comes from this word.
    BadgeDictionary::GetInstance()->ClearPending();
    BadgeDictionary::GetInstance()->CheckForNewBadgePending(item.word);
    // The item is read back from the model, marked valid and stored again; the local item passed
    // to the screen below keeps its own flag.
    WordListItem loaded = model->getWordItem();
    loaded.isValid = true;
    model->setWordItem(loaded);
    model->setWordValue(CoinValue(item));
    model->setWordDifficulty(item.difficulty);
    // -1 says that the drawing does not belong to an event word.
    KDEventsManager::_KDEvent_Drawing_ID = item.isEventWord ? item.id : -1;
    GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
    const std::string picked = "picked_word:" + std::to_string(item.id) + ";" + item.word;
    XTracker::GetTracker()->LogCount("yon_qst", "game_draw", picked.c_str(),
                                     game ? game->GetGameKey().c_str() : "");
    // The difficulty is logged counting from 1, so an easy word (0) appears as "1".
    XTracker::GetTracker()->LogCount("flows", "game_actions", "word_show", "word_picked",
                                     std::to_string(item.difficulty + 1).c_str(), item.word.c_str());
    // The state change may take this menu off the screen: keep it until the notification is out.
    retain();
    // The screen is looked up before the state change: once the menu is off the screen, the way up
    // through its parents is gone.
    if (WordSelectNewScreen* owner = screen()) owner->onWordSelected(item);
    model->setState(GameboardModel::STATE_DRAWING, true, true);
    EventManager::GetInstance()->UnRegisterForEvent(this, &WordSelectMenu::OnBuyCoinEvent);
    // Tells the destructor that the registration is already taken back.
    _buyCoinRegistered = false;
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::SelectWord);
    // May destroy the menu, so nothing after this may touch its members.
    release();
}

void WordSelectMenu::OnBuyCoinEvent(BuyCoinEvent*) {
    WordSelectNewScreen* owner = screen();
    // Nothing opens while the menu is outside a screen, and a coin popup that is already up is
    // found by its name, so repeated events do not stack another.
    if (owner == nullptr || owner->getChildByName(kBuyCoinPopupName) != nullptr) return;
    if (GetCoins* popup = GetCoins::create()) owner->addChild(popup, kBuyCoinPopupZOrder, kBuyCoinPopupName);
}
