/*
 * Draws the screen shown while a game is looked up or started, and switches it between situations
 * such as a search, the player's turn, an existing game or a refusal. init() builds the nodes
 * once; after that only the progress bar is rebuilt, and a situation is made by showing, hiding
 * and relabelling what is there. Each situation method first calls begin() to clear the screen,
 * then shows its own title, lines and buttons, and calls Layout() last, because that depends on
 * which buttons are visible. The game data comes from game(), which may give null.
 */
#include "GameStartingScene.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "ImageCache.h"
#include "LocalizationManager.h"
#include "StreakChallengeManager.h"
#include "StringFormatter.h"
#include "UserManager.h"
#include "Util.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/GameStartController.h"
#include "game/ui/CustomButton.h"
#include "game/ui/ProgressBarV2.h"

USING_NS_CC;

namespace {

std::string Text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

std::string Format(const std::string& text, const char* placeholder, const std::string& value) {
    return LocalizationManager::GetInstance()->FormatString(text, placeholder, value);
}

// The width is fixed, and the height of 0 lets the label grow with its text. It starts with "-"
// rather than empty so that buildCard() can measure the height of a line and stack other labels
// under it.
Label* MakeLabel(const std::string& font, float size, float width) {
    return Label::createWithTTF("-", font, size, Size(width, 0), TextHAlignment::CENTER,
                                TextVAlignment::CENTER);
}

// Stretches the frame to the large profile size, each axis on its own: a frame 200 wide gets an x
// scale of 0.5 if the target width is 100. The scale is worked out for each new frame, as frames
// may differ in size. A null frame hides the sprite, and a later valid one shows it again.
void ShowPicture(Sprite* picture, SpriteFrame* frame) {
    if (frame == nullptr) {
        picture->setVisible(false);
        return;
    }
    picture->setVisible(true);
    picture->setSpriteFrame(frame);
    const Size size = frame->getRect().size;
    picture->setScale(DisplaySettings::ProfilePicSizeLarge.width / size.width,
                      DisplaySettings::ProfilePicSizeLarge.height / size.height);
}

}  // namespace

GameStartingScene* GameStartingScene::create() {
    auto* made = new (std::nothrow) GameStartingScene();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

// An active game from GameDataManager wins; VirusGameManager is asked only when there is none.
// Callers have to treat null as "no game".
GameData* GameStartingScene::game() {
    if (GameData* active = GameDataManager::GetInstance()->GetActiveGameData()) return active;
    return VirusGameManager::GetInstance()->GetActiveVGameData();
}

bool GameStartingScene::init() {
    if (!AbstractScreen::init()) return false;
    const Size vs = Director::getInstance()->getVisibleSize();
    root = Node::create();
    root->setPosition(Director::getInstance()->getVisibleOrigin());
    addChild(root);
    if (Sprite* background = Sprite::createWithSpriteFrameName("background_scribble.png")) {
        background->setScale(vs.width / background->getContentSize().width,
                             vs.height / background->getContentSize().height);
        background->setPosition(Vec2(vs.width / 2, vs.height / 2));
        root->addChild(background);
    }
    title = MakeLabel(Fonts::GOTHAM_BLACK, 10, DisplaySettings::MenuWidth);
    title->setString(Format(Text("start_game_screen.start_game_ell"), "ellipsis", "..."));
    title->setPosition(Vec2(vs.width / 2, vs.height * 5 / 6));
    root->addChild(title);
    subtitle = MakeLabel(Fonts::GOTHAMNARROW_BOOK, 8, DisplaySettings::MenuWidth);
    subtitle->setPosition(Vec2(vs.width / 2, title->getPositionY() - title->getContentSize().height -
                                                 DisplaySettings::DoubleMarginY));
    root->addChild(subtitle);
    // The card comes before the streak parts, because buildStreakChallenge() reads the positions
    // of the flag and the card made here.
    buildCard(vs);

    playButton = makeButton("button_green_large.png", "button_green_large.png", "start_game_screen.play",
                            &GameStartingScene::OnPlayButtonClicked);
    playButton->setPositionX(vs.width / 2);
    backButton = makeButton("button_blue_large.png", "", "start_game_screen.back",
                            &GameStartingScene::OnBackButtonClicked);
    nudgeButton =
        makeButton("bluebutton.png", "", "start_game_screen.nudge", &GameStartingScene::OnNudgeButtonClicked);
    closeButton = makeButton("button_close_up.png", "", nullptr, &GameStartingScene::OnBackButtonClicked);
    // With the anchor in the top right corner, the position below is that of the corner itself,
    // one margin in from both edges. It replaces the y that makeButton() set.
    closeButton->setAnchorPoint(Vec2(1, 1));
    closeButton->setPosition(
        Vec2(vs.width - DisplaySettings::DefaultMarginX, vs.height - DisplaySettings::DefaultMarginY));
    buildStreakChallenge(vs);
    return true;
}

CustomButton* GameStartingScene::makeButton(const std::string& normal, const std::string& pressed,
                                            const char* titleKey, void (GameStartingScene::*handler)(Ref*)) {
    CustomButton* button = CustomButton::create(normal, pressed, "", ui::Widget::TextureResType::PLIST);
    if (titleKey != nullptr) {
        button->setTitleFontName(Fonts::GOTHAM_BLACK);
        button->setTitleFontSize(10);
        button->setTitleText(Text(titleKey));
        if (Label* label = button->getTitleRenderer()) label->enableShadow(Color4B::GRAY, Size(0, 0.15f), 0);
    }
    // Has to come before setContentSize(): while a widget adapts to its texture it keeps the
    // texture's size, and the 65 by 30 set next would not hold.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(65, 30));
    button->setPositionY(Director::getInstance()->getVisibleSize().height / 10);
    button->addClickEventListener([this, handler](Ref* sender) { (this->*handler)(sender); });
    root->addChild(button);
    return button;
}

void GameStartingScene::buildCard(const Size& vs) {
    card = Sprite::create();
    const float w = DisplaySettings::MenuWidth;
    const float h = vs.height / 3;
    // A sprite without a texture has no size until it gets this rect. Children are placed from the
    // card's lower left corner, so w / 4 and 3 * w / 4 are the middles of its two halves. The low
    // opacity set below does not reach them, since cocos2d-x nodes do not pass opacity down by
    // default.
    card->setTextureRect(Rect(0, 0, w, h));
    card->setColor(Color3B::WHITE);
    card->setOpacity(32);
    card->setPosition(Vec2(DisplaySettings::VisibleSize.width / 2, DisplaySettings::VisibleSize.height / 2));
    root->addChild(card);
    const Size pic = DisplaySettings::ProfilePicSizeLarge;
    const float picY = 0.64f * h;
    SpriteFrame* generic = SpriteFrameCache::getInstance()->getSpriteFrameByName("generic_profile.png");
    localPicture = generic != nullptr ? Sprite::createWithSpriteFrame(generic) : Sprite::create();
    opponentPicture = generic != nullptr ? Sprite::createWithSpriteFrame(generic) : Sprite::create();
    localPicture->setPosition(Vec2(w / 4, picY));
    opponentPicture->setPosition(Vec2(3 * w / 4, picY));
    ShowPicture(localPicture, generic);
    ShowPicture(opponentPicture, generic);
    card->addChild(localPicture);
    card->addChild(opponentPicture);

    const float nameWidth = w / 2 - 2 * DisplaySettings::DefaultMarginX;
    // Fills the two label members passed by reference: the name under the picture, then the second
    // line under the name. With picY 64, a picture 40 high and a name 10 high, nameY is 64 - 20 -
    // 5 - 2 = 37, which leaves a gap of 2 below the picture.
    auto nameAt = [&](float x, Label*& name, Label*& subLine) {
        name = MakeLabel(Fonts::GOTHAMNARROW_BOLD, 8, nameWidth);
        const float nameY = picY - pic.height / 2 - name->getContentSize().height / 2 - 2;
        name->setPosition(Vec2(x, nameY));
        card->addChild(name);
        subLine = MakeLabel(Fonts::GOTHAMNARROW_BOLD, 8, nameWidth);
        subLine->setPosition(
            Vec2(x, nameY - name->getContentSize().height / 2 - DisplaySettings::DoubleMarginY));
        card->addChild(subLine);
    };
    nameAt(w / 4, localName, localSubLine);
    nameAt(3 * w / 4, opponentName, opponentSubLine);
    // As wide as the opponent's half of the card, like the name over it: half the window's width ran
    // past the card's edge.
    status = MakeLabel(Fonts::GOTHAMNARROW_BOLD, 7, nameWidth);
    // The status shares its place with the opponent's second line. They would overlap, so a
    // situation shows at most one of them, and Reset() hides both.
    status->setPosition(opponentSubLine->getPosition());
    card->addChild(status);

    streakFlag = Sprite::createWithSpriteFrameName("user_img_flag.png");
    // An empty sprite takes the place of a missing flag, because Reset(), showStreak() and
    // buildStreakChallenge() use the pointer without a check.
    if (streakFlag == nullptr) streakFlag = Sprite::create();
    const Rect opponentBox = opponentPicture->getBoundingBox();
    streakFlag->setPosition(Vec2(opponentBox.getMinX() + DisplaySettings::DoubleMarginX,
                                 opponentBox.getMaxY() - DisplaySettings::DefaultMarginY));
    card->addChild(streakFlag);
    const Size flag = streakFlag->getContentSize();
    streakNumber = Label::createWithTTF("99", Fonts::GOTHAM_BLACK, 8, Size(flag.width, 0),
                                        TextHAlignment::CENTER, TextVAlignment::CENTER);
    streakNumber->setPosition(Vec2(0.45f * flag.width, 0.6f * flag.height));
    streakFlag->addChild(streakNumber);
}

// Without an active challenge nothing is made here, which is why later code tests the title and
// text pointers before using them. With one, the order matters: the bar is placed from the title,
// and the text from the bar. All three stay hidden until UpdateStreakChallengeProgressBar() shows
// them.
void GameStartingScene::buildStreakChallenge(const Size& vs) {
    StreakChallengeManager* streak = StreakChallengeManager::GetInstance(true);
    if (!streak->IsChallengeActive()) return;
    const int shown = std::min(static_cast<int>(streak->GetCurrentProgress(false)), streak->GetLastMilestoneTarget());
    const int target = streak->GetCurrentMilestoneTarget();
    streakTitle = MakeLabel(Fonts::GOTHAMNARROW_BOLD, 8, DisplaySettings::MenuWidth / 2 - 2 * DisplaySettings::DefaultMarginX);
    streakTitle->setString(Text("streak_challenge.title"));
    streakTitle->setPosition(
        Vec2(vs.width / 2, streakFlag->getPositionY() - streakFlag->getContentSize().height / 2 - 10));
    root->addChild(streakTitle);
    CreateStreakChallengeProgressbar(shown, target, {}, DisplaySettings::ColorBabyBlue);
    streakText =
        Label::createWithTTF(std::to_string(shown) + "/" + std::to_string(target), Fonts::GOTHAMNARROW_BOOK,
                             5, Size(DisplaySettings::MenuWidth / 2 - 2 * DisplaySettings::DefaultMarginX, 0),
                             TextHAlignment::CENTER, TextVAlignment::CENTER);
    streakText->setColor(Color3B(DisplaySettings::ColorDefaultGray));
    if (streakBar != nullptr) {
        streakText->setPosition(
            Vec2(vs.width / 2, streakBar->getPositionY() + streakBar->getContentSize().height / 4 - 2));
    }
    root->addChild(streakText, 2);
    streakTitle->setVisible(false);
    streakText->setVisible(false);
}

void GameStartingScene::CreateStreakChallengeProgressbar(int value, int max,
                                                         const std::vector<int>& milestones, const Color4B&) {
    // The bar is replaced rather than updated. Removing the old one gives up the parent's
    // reference, and clearing the pointer keeps it from dangling if the new bar cannot be made.
    if (streakBar != nullptr) streakBar->removeFromParentAndCleanup(false);
    streakBar = nullptr;
    const Size vs = DisplaySettings::VisibleSize;
    streakBar =
        ProgressBarV2::create(value, max, milestones, {}, vs.width * 0.72f, DisplaySettings::ColorBabyBlue);
    if (streakBar == nullptr) return;
    streakBar->setAnchorPoint(Vec2(0, 0.5f));
    streakBar->setScaleY(1.2f);
    // The anchor is on the left edge, so x is half of the space left over: for a screen 100 wide
    // and a bar 72 wide it is 14.
    streakBar->setPositionX((vs.width - streakBar->getContentSize().width) / 2);
    // Without a streak title the bar sits just under the card.
    const float above = streakTitle != nullptr
                            ? streakTitle->getPositionY() - streakTitle->getContentSize().height
                            : card->getBoundingBox().getMinY();
    streakBar->setPositionY(above - DisplaySettings::DefaultMarginY);
    root->addChild(streakBar);
    streakBar->setVisible(false);
}

void GameStartingScene::UpdateStreakChallengeProgressBar() {
    StreakChallengeManager* streak = StreakChallengeManager::GetInstance(true);
    if (!streak->IsChallengeActive()) {
        for (Node* node : {static_cast<Node*>(streakBar), static_cast<Node*>(streakText), static_cast<Node*>(streakTitle)}) {
            if (node != nullptr) node->setVisible(false);
        }
        return;
    }
    const int progress = static_cast<int>(streak->GetCurrentProgress(false));
    const int target = streak->GetCurrentMilestoneTarget();
    CreateStreakChallengeProgressbar(progress, target, {}, DisplaySettings::ColorBabyBlue);
    if (streakBar != nullptr) streakBar->setVisible(true);
    if (streakTitle != nullptr) streakTitle->setVisible(true);
    if (streakText != nullptr) {
        streakText->setString(std::to_string(progress) + "/" + std::to_string(target));
        streakText->setVisible(true);
    }
}

// Resetting on the way in and again on the way out keeps the texts, button states and title timer
// of one visit from reaching the next.
void GameStartingScene::screenWillAppear() {
    Reset();
}

void GameStartingScene::screenDidDisappear() {
    Reset();
}

void GameStartingScene::Reset() {
    title->setString("");
    title->setVisible(true);
    subtitle->setVisible(false);
    localName->setString(Text("start_game_screen.you"));
    for (Node* node :
         {static_cast<Node*>(localSubLine), static_cast<Node*>(opponentName),
          static_cast<Node*>(opponentSubLine), static_cast<Node*>(status), static_cast<Node*>(streakFlag)}) {
        node->setVisible(false);
    }
    // The play title is restored because OnGameStartGameExists() changes it. The buttons are
    // enabled and turned white again because the click handlers disable them and
    // OnPlayButtonClicked() darkens one.
    playButton->setTitleText(Text("start_game_screen.play"));
    for (CustomButton* button : {playButton, backButton, nudgeButton, closeButton}) {
        button->setVisible(false);
        button->setEnabled(true);
        button->setColor(Color3B::WHITE);
    }
    UpdatePlayersDetails();
    UpdateStreakChallengeProgressBar();
    // Stops the title timer too, so that no tick can overwrite a title set after the reset.
    StopEllipsisAnimation();
}

// opponent starts as the largest unsigned value, which stands for no known opponent. It stays so
// without a game, another user or a user record, and also when the record is the local player's
// own: with local 7 and a record of 7, picture 7 is not looked up for the other side. The name
// label is shown in any case, empty if there is no record.
void GameStartingScene::UpdatePlayersDetails() {
    const unsigned long long local = GameSettings::GetMobileUserID();
    unsigned long long opponent = static_cast<unsigned long long>(-1);
    std::string name;
    GameData* current = game();
    GameData::User* other = current != nullptr ? current->GetOtherUser() : nullptr;
    if (UserData* record =
            other != nullptr ? UserManager::GetInstance()->GetUserData(other->UserID) : nullptr) {
        name = record->GetDisplayUserName();
        opponent = record->GetUserID() == local ? static_cast<unsigned long long>(-1) : record->GetUserID();
    }
    opponentName->setString(Util::GetTruncatedString(name));
    opponentName->setVisible(true);
    ShowPicture(localPicture, GetProfilePic(local));
    ShowPicture(opponentPicture, GetProfilePic(opponent));
}

// Tries the Facebook id known for the user, then the one in the user record, and uses the picture
// cached under it. Otherwise it returns the generic frame, which is null when that frame is not
// loaded; ShowPicture() then hides the sprite.
SpriteFrame* GameStartingScene::GetProfilePic(unsigned long long id) {
    uint64_t social = UserManager::GetInstance()->GetFacebookIDByID(id);
    if (social == 0) {
        if (UserData* record = UserManager::GetInstance()->GetUserData(id)) social = record->GetFacebookID();
    }
    if (ImageCache::GetInstance()->hasImageInCache(static_cast<long long>(social))) {
        if (Sprite* cached = ImageCache::GetInstance()->getSpriteForId(static_cast<long long>(social))) {
            return cached->getSpriteFrame();
        }
    }
    return SpriteFrameCache::getInstance()->getSpriteFrameByName("generic_profile.png");
}

void GameStartingScene::StartEllipsisAnimation() {
    if (title == nullptr) return;
    const Size vs = DisplaySettings::VisibleSize;
    // With the left edge as anchor and no fixed width, the words stay where they are while dots
    // are added on the right. Centred text would shift at every step.
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setDimensions(0, 0);
    title->setAlignment(TextHAlignment::LEFT);
    title->setString(Format(Text(ellipsisKey), "ellipsis", ""));
    // Measured after the text is set without dots. On a screen 200 wide, words 80 wide start at
    // 100 - 10 - 40 = 50.
    title->setPositionX(vs.width / 2 - 10 - title->getContentSize().width / 2);
    ellipsisStep = 0;
    schedule(CC_SCHEDULE_SELECTOR(GameStartingScene::UpdateEllipsisAnimation), kEllipsisSeconds);
}

void GameStartingScene::UpdateEllipsisAnimation(float) {
    // Runs through 1, 2, 3 and 0, so the title gains one dot per tick up to three and then has
    // none.
    ellipsisStep = (ellipsisStep + 1) % 4;
    std::string dots;
    for (int i = 0; i < ellipsisStep; ++i) dots += " .";
    title->setString(Format(Text(ellipsisKey), "ellipsis", dots));
}

// Undoes the anchor, alignment and width set by StartEllipsisAnimation(), so that static titles
// are centred and wrapped again. Reset() calls it whether or not the timer runs; unscheduling a
// selector that is not scheduled does nothing.
void GameStartingScene::StopEllipsisAnimation() {
    title->setAlignment(TextHAlignment::CENTER);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setDimensions(DisplaySettings::MenuWidth, 0);
    title->setPositionX(DisplaySettings::VisibleSize.width / 2);
    ellipsisStep = 0;
    unschedule(CC_SCHEDULE_SELECTOR(GameStartingScene::UpdateEllipsisAnimation));
}

// Must run after the situation has set the buttons' visibility. A lone back button goes to the
// middle. With the nudge button, both move out by half their width plus a margin: at 65 wide and a
// margin of 5, the centres lie 37.5 to each side, with a gap of 10 between the buttons.
void GameStartingScene::Layout() {
    if (!backButton->isVisible()) return;
    const float middle = DisplaySettings::VisibleSize.width / 2;
    if (!nudgeButton->isVisible()) {
        backButton->setPositionX(middle);
        return;
    }
    nudgeButton->setPositionX(middle - nudgeButton->getContentSize().width / 2 -
                              DisplaySettings::DefaultMarginX);
    backButton->setPositionX(middle + backButton->getContentSize().width / 2 +
                             DisplaySettings::DefaultMarginX);
}

// --- Situations ---

void GameStartingScene::begin() {
    // Every situation method starts here, so a button, status or second line that it does not show
    // afterwards stays hidden.
    Reset();
    UpdatePlayersDetails();
}

void GameStartingScene::ellipsisTitle(const std::string& key) {
    // Stored before the start, because the first title and each timer tick look the text up by
    // this key.
    ellipsisKey = key;
    StartEllipsisAnimation();
    title->setVisible(true);
}

void GameStartingScene::staticTitle(const char* key) {
    title->setString(Text(key));
    title->setVisible(true);
}

void GameStartingScene::showStatus(const char* key) {
    status->setString(Text(key));
    status->setVisible(true);
}

void GameStartingScene::showStreak() {
    GameData* current = game();
    if (current == nullptr) return;
    streakNumber->setString(std::to_string(current->GetCurrentStreak()));
    streakFlag->setVisible(true);
}

std::string GameStartingScene::waitLine(const char* key, const char* placeholder) const {
    GameData* current = game();
    if (current == nullptr) return "";
    // The wait counts from the later of the two times, so a game whose last move time is below its
    // creation time counts from creation. Created at 1000, last moved at 1600 and now 2200 gives
    // 600.
    const int32_t since = std::max(current->GetCreationTime(), current->GetLastMoveTime());
    return Format(Text(key), placeholder, StringFormatter::TimeToString(YondelServer::GetNow() - since));
}

void GameStartingScene::OnNewGameSearch(Ref*) {
    begin();
    ellipsisTitle("start_game_screen.search");
    Layout();
}

void GameStartingScene::OnNoWaitRandomDraw(Ref*) {
    begin();
    ellipsisTitle("start_game_screen.start_a_game_ell");
    showStatus("start_game_screen.no_wait_random");
    Layout();
}

void GameStartingScene::OnGameStartYourTurn(Ref*) {
    begin();
    ellipsisTitle("start_game_screen.start_game_ell");
    GameData* current = game();
    if (current != nullptr && current->GetIsLocalPlayersTurn()) {
        opponentSubLine->setString(waitLine("start_game_screen.opponent_subtext", "wait_time"));
        opponentSubLine->setVisible(true);
    }
    showStreak();
    Layout();
}

// Unlike OnGameStartYourTurn(), which shows no buttons, this one waits for the player: the title
// stands still, and play and close are offered. Play stays hidden when there is no game.
void GameStartingScene::OnGameStartLoopYourTurn(Ref*) {
    begin();
    staticTitle("start_game_screen.your_turn");
    GameData* current = game();
    if (current != nullptr && current->GetIsLocalPlayersTurn()) {
        opponentSubLine->setString(waitLine("start_game_screen.opponent_subtext", "wait_time"));
        opponentSubLine->setVisible(true);
    }
    playButton->setVisible(current != nullptr);
    closeButton->setVisible(true);
    showStreak();
    Layout();
}

void GameStartingScene::OnGameStartLoopRandom(Ref*) {
    begin();
    staticTitle("start_game_screen.start_a_game");
    playButton->setVisible(true);
    closeButton->setVisible(true);
    Layout();
}

// Handles the cases in turn: no game, a game marked for deletion, then a live one split by whose
// turn it is. Only on the local player's turn is play offered. On the opponent's turn the age of
// the last move appears under the local player, and nudge stands beside back.
void GameStartingScene::OnGameStartGameExists(Ref*) {
    begin();
    GameData* current = game();
    if (current == nullptr) {
        staticTitle("start_game_screen.header_error_1");
        showStatus("start_game_screen.error_unable");
        backButton->setVisible(true);
        return Layout();
    }
    subtitle->setVisible(true);
    if (current->IsForDelete()) {
        staticTitle("start_game_screen.header_error_2");
        subtitle->setString(Text("start_game_screen.resigned_game"));
        backButton->setVisible(true);
        closeButton->setVisible(true);
        showStreak();
        return Layout();
    }
    subtitle->setString(Text("start_game_screen.message_game_exists"));
    if (current->GetIsLocalPlayersTurn()) {
        staticTitle("start_game_screen.header_game_exists_local");
        opponentSubLine->setString(waitLine("start_game_screen.opp_subtext_game_exists", "last_move_age"));
        opponentSubLine->setVisible(true);
        playButton->setTitleText(Text("start_game_screen.play_turn"));
        playButton->setVisible(true);
        closeButton->setVisible(true);
    } else {
        staticTitle("start_game_screen.header_game_exists_opp");
        localSubLine->setString(waitLine("start_game_screen.opp_subtext_game_exists", "last_move_age"));
        localSubLine->setVisible(true);
        nudgeButton->setVisible(true);
        nudgeButton->setEnabled(current->IsNudgeAvailable());
        backButton->setVisible(true);
        closeButton->setVisible(true);
    }
    showStreak();
    Layout();
}

void GameStartingScene::OnGameStartCantPlaySelf(Ref*) {
    begin();
    staticTitle("start_game_screen.header_play_slef");
    // Has to follow begin(), which fills the opponent's side from the game and keeps the local
    // player's own picture off it. Here that picture is wanted, so name and picture are both
    // overwritten.
    opponentName->setString(Text("start_game_screen.you"));
    ShowPicture(opponentPicture, GetProfilePic(GameSettings::GetMobileUserID()));
    backButton->setVisible(true);
    Layout();
}

// This refusal and the next three have one form: a still title, the reason in the status line and
// the back button as the only button.
void GameStartingScene::OnGameStartCantTooManyGames(Ref*) {
    begin();
    staticTitle("start_game_screen.header_error_1");
    showStatus("start_game_screen.error_cant_accept");
    backButton->setVisible(true);
    Layout();
}

void GameStartingScene::OnGameStartCantBlockedUser(Ref*) {
    begin();
    staticTitle("start_game_screen.header_error_2");
    showStatus("start_game_screen.opponent_blocked");
    backButton->setVisible(true);
    Layout();
}

void GameStartingScene::OnGameStartUserNotFound(Ref*) {
    begin();
    staticTitle("start_game_screen.header_not_found");
    showStatus("start_game_screen.error_not_found");
    backButton->setVisible(true);
    Layout();
}

void GameStartingScene::OnGameStartUserUnavailable(Ref*) {
    begin();
    staticTitle("start_game_screen.header_error_2");
    showStatus("start_game_screen.error_not_accept");
    backButton->setVisible(true);
    Layout();
}

void GameStartingScene::OnGameStartGameCreated(Ref*) {
    begin();
    ellipsisTitle("start_game_screen.start_game_ell");
    Layout();
}

// Play is offered here instead of back, so the player can repeat the attempt or close the screen.
void GameStartingScene::OnGameStartReadFailed(Ref*) {
    begin();
    staticTitle("start_game_screen.header_error_1");
    showStatus("start_game_screen.error_unable");
    playButton->setVisible(true);
    closeButton->setVisible(true);
    showStreak();
    Layout();
}

// --- Buttons ---

void GameStartingScene::OnPlayButtonClicked(Ref*) {
    // The timer has to stop first, or its next tick would replace the title set below.
    unschedule(CC_SCHEDULE_SELECTOR(GameStartingScene::UpdateEllipsisAnimation));
    // Disabled at once so that a second tap does not reach the controller. Close is hidden so that
    // the player cannot leave while the start is under way. The next situation undoes this through
    // Reset().
    playButton->setEnabled(false);
    playButton->setColor(Color3B(57, 100, 43));
    closeButton->setVisible(false);
    title->setString(Format(Text("start_game_screen.start_game_ell"), "ellipsis", "..."));
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    auto* controller =
        dynamic_cast<GameStartController*>(board->getController(GameboardModel::STATE_GAME_START));
    if (controller != nullptr) controller->OnPlayButtonClicked(nullptr);
}

// Serves both the back and the close button, so both are disabled before the state changes and a
// second tap on either is ignored.
void GameStartingScene::OnBackButtonClicked(Ref*) {
    backButton->setEnabled(false);
    closeButton->setEnabled(false);
    GameDataManager::GetInstance()->SetActiveGameID("");
    Model::sharedModel()
        ->get<GameboardModel>(Model::GAMEBOARD)
        ->setState(GameboardModel::STATE_MAIN, true, true);
}

// The button is disabled after one press, whether or not there was a game to nudge. The next
// Reset() enables it, and OnGameStartGameExists() then asks IsNudgeAvailable() again.
void GameStartingScene::OnNudgeButtonClicked(Ref*) {
    GameData* current = game();
    if (current != nullptr) current->SendNudge();
    nudgeButton->setEnabled(false);
}
