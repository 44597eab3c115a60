/*
 * Builds the bar in one pass and afterwards changes only its clock and, when a download finishes,
 * its picture. init lays the strips, gathers a Texts record from the active game, the running
 * event or the timed mode, and then adds the picture, the text lines and the timer. The order
 * matters, because each step measures nodes that an earlier one made. Data of the timed mode comes
 * in through the static Links, the rest from the shared managers and models. The clock runs on its
 * own path: StartTimer schedules AdvanceTimer, which collects frame time and hands whole seconds
 * to UpdateTimer.
 */
#include "game/view/screens/gameboard/DrawingTitleBar.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "ImageCache.h"
#include "ImageCachingCompleteEvent.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "StringFormatter.h"
#include "UserManager.h"
#include "Util.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"

using cocos2d::Size;
using cocos2d::Vec2;

namespace {

const char* const kGenericPicture = "generic_profile.png";
// The kKind values are compared with a game's GetGameMode, the kTimed values below with the
// challengeMode link. The two sets are numbered separately, so a 1 from one must not be tested
// against the other.
constexpr int kKindDrawing = 1;
constexpr int kKindGuessing = 2;
constexpr int kKindReplay = 3;
constexpr int kTimedWeekly = 1;
constexpr int kTimedEvent = 2;
constexpr int kTimedBonus = 3;

cocos2d::Sprite* frameSprite(const char* name) {
    return BundleFrame::SpriteOrPlaceholder(name);
}

std::string text(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

std::string format(const char* key, const char* name, const std::string& value) {
    return LocalizationManager::GetInstance()->FormatString(text(key), name, value);
}

GameboardModel* gameboard() {
    auto* registry = Model::sharedModel();
    // Asking the registry first lets a bar be made without a board model; the helpers below then
    // give empty strings.
    if (!registry->hasInstance(Model::GAMEBOARD)) return nullptr;
    return registry->get<GameboardModel>(Model::GAMEBOARD);
}

// An empty result also tells textsForGame to take the name from the game's own opponent record.
std::string opponentName() {
    GameboardModel* model = gameboard();
    UserData* opponent = model ? model->getOtherUser() : nullptr;
    return opponent ? opponent->GetDisplayUserName() : std::string();
}

std::string chosenWord() {
    GameboardModel* model = gameboard();
    return model ? Util::StrUpper(model->getWord()) : std::string();
}

std::string replayedWord() {
    GameboardModel* model = gameboard();
    return model ? Util::StrUpper(model->getPlaybackWord()) : std::string();
}

int challengeMode() {
    const auto& link = DrawingTitleBar::GetLinks().challengeMode;
    // 0 matches none of the kTimed values, so with no link plugged init falls through to
    // textsForTimedMode.
    return link ? link() : 0;
}

DrawingTitleBar::TimedDrawing timedDrawing() {
    const auto& link = DrawingTitleBar::GetLinks().drawingInfo;
    return link ? link() : DrawingTitleBar::TimedDrawing();
}

// Hands back a reference into the map or to the fallback itself, so both arguments must outlive
// the result. textsForEvent copies it into its Texts at once.
const std::string& inLocale(const std::map<std::string, std::string>& texts, const std::string& fallback) {
    const auto found = texts.find(GameSettings::GetSelectedLocale());
    return found != texts.end() ? found->second : fallback;
}

// Scales a picture to the height of the generic picture.
void fitHeight(cocos2d::Sprite* picture, float height) {
    // The content size ignores any scale already set, so fitting the same picture twice gives the
    // same result. A picture 200 high fitted to 50 gets scale 0.25. One without height keeps its
    // scale, which avoids a division by zero.
    const float own = picture->getContentSize().height;
    if (own > 0) picture->setScale(height / own);
}

}  // namespace

DrawingTitleBar::Links& DrawingTitleBar::GetLinks() {
    // One set shared by all bars, made on first use. Plug the links before a bar is created, since
    // init reads them while it chooses the texts.
    static Links links;
    return links;
}

DrawingTitleBar* DrawingTitleBar::create() {
    auto* bar = new (std::nothrow) DrawingTitleBar();
    if (bar && bar->init()) {
        // Only a bar that was set up goes to the autorelease pool; a failed one is deleted
        // directly. The caller has to add or retain the result to keep it.
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

DrawingTitleBar::~DrawingTitleBar() {
    // The registration names this object, so it has to end here or a later event would be
    // delivered to a deleted bar.
    EventManager::GetInstance()->UnRegisterForEvent<DrawingTitleBar, ImageCachingCompleteEvent>(
        this, &DrawingTitleBar::OnImageCachingCompleteEvent);
}

bool DrawingTitleBar::init() {
    if (!cocos2d::Layer::init()) return false;
    timerShown = false;
    timerRunning = false;
    timerSeconds = 0;
    // Every picture takes the generic picture's height, but no more than the bar's: a taller one would
    // stand out of the window's top edge and over the palette below.
    genericPictureHeight = std::min(frameSprite(kGenericPicture)->getContentSize().height,
                                    DisplaySettings::GameScreenTitleBarHeight);

    // The strips come first: the picture, the lines and the timer all take their places from the
    // strips' sizes.
    addStrips();
    GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
    // An ordinary active game wins over a virus game; both then go through textsForGame.
    if (!game) game = VirusGameManager::GetInstance()->GetActiveVGameData();
    Texts texts;
    if (game) {
        texts = textsForGame(game);
    } else if (challengeMode() == kTimedEvent) {
        texts = textsForEvent();
    } else {
        texts = textsForTimedMode();
    }
    // Only textsForEvent can set a picture. For the other sources this is null, and addPicture
    // chooses one.
    avatar = texts.picture;
    addPicture(texts);
    addTextLines(texts);
    countLabel->setString(texts.count);
    addTimer();
    const float pictureWidth = avatar->getBoundingBox().size.width;
    // The second line gets what is left between the picture and the timer, so it can be set only
    // after addTimer. With a bar of 320, blue strip 40, tip 10, picture 30, timer 40 and margin
    // 10, that is 190. Height 0 lets the label grow with its wrapped text.
    secondLine->setDimensions(yellowStrip->getBoundingBox().size.width -
                                  blueStrip->getBoundingBox().size.width -
                                  blueTip->getBoundingBox().size.width - pictureWidth -
                                  timerNode->getContentSize().width - DisplaySettings::DefaultMarginX,
                              0);
    setContentSize(yellowStrip->getBoundingBox().size);
    ShowTimer(false);
    return true;
}

void DrawingTitleBar::addStrips() {
    const float barHeight = DisplaySettings::GameScreenTitleBarHeight;
    const float width = cocos2d::Director::getInstance()->getVisibleSize().width;
    yellowStrip = frameSprite("stretcher_yellow_grad_top.png");
    yellowStrip->setAnchorPoint(Vec2(0, 0));
    yellowStrip->setPosition(Vec2(0, 0));
    const Size yellow = yellowStrip->getContentSize();
    // No scale is set yet, so the bounding box is still the frame's own width: a frame 8 wide on a
    // screen 320 wide gets scale 40. The size checks here and below keep an empty frame from
    // causing a division by zero.
    if (yellow.width > 0) yellowStrip->setScaleX(width / yellowStrip->getBoundingBox().size.width);
    if (yellow.height > 0) yellowStrip->setScaleY(barHeight / yellow.height);
    addChild(yellowStrip);

    blueStrip = frameSprite("stretcher_blue_grad_top.png");
    blueStrip->setAnchorPoint(Vec2(0, 0));
    const Size blue = blueStrip->getContentSize();
    if (blue.width > 0) blueStrip->setScaleX(DisplaySettings::TurnFillSmallWidth / blue.width);
    if (blue.height > 0) blueStrip->setScaleY(barHeight / blue.height);
    addChild(blueStrip);

    blueTip = frameSprite("tip_stretcher_blue_grad_top.png");
    blueTip->setAnchorPoint(Vec2(0, 0));
    if (yellow.height > 0) blueTip->setScaleY(barHeight / yellow.height);
    // The bounding box includes the scale, so the tip starts exactly where the stretched strip
    // ends.
    blueTip->setPositionX(blueStrip->getBoundingBox().size.width);
    addChild(blueTip);

    // Created empty, because the strips are laid before the texts are known; init fills in the
    // count.
    countLabel = cocos2d::Label::createWithTTF("", Fonts::GOTHAM_BLACK, 15, Size::ZERO,
                                               cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
    countLabel->setTextColor(DisplaySettings::ColorWhite);
    countLabel->enableShadow(DisplaySettings::FadeHalfBlack, Size(0, 0.15f), 0);
    const Size blueBox = blueStrip->getBoundingBox().size;
    countLabel->setPosition(blueStrip->getPosition() + Vec2(blueBox.width / 2, blueBox.height / 2));
    addChild(countLabel);
}

DrawingTitleBar::Texts DrawingTitleBar::textsForGame(GameData* game) {
    Texts texts;
    const GameData::User* other = game->GetOtherUser();
    texts.userId = other->UserID;
    // The user data may be missing. Each later use checks for null, and the name or the picture
    // then falls back.
    texts.user = UserManager::GetInstance()->GetUserData(texts.userId);
    const std::string streak = std::to_string(game->GetCurrentStreak());
    // The board's model names the opponent only for games opened from a game URL; otherwise the
    // game's own opponent record does.
    std::string opponent = opponentName();
    if (opponent.empty() && texts.user) opponent = texts.user->GetDisplayUserName();
    // A mode outside the three leaves both lines and the count empty. The user id is already set
    // by then, so the picture can still be found.
    switch (game->GetGameMode()) {
        case kKindDrawing:
            texts.first = format("game_screen.draw_action_1", "drawing_phrase", chosenWord());
            texts.second = format("game_screen.draw_action_2", "other_player", opponent);
            texts.count = streak;
            break;
        case kKindGuessing:
            texts.first = text("game_screen.guess_action_1");
            texts.second = format("game_screen.guess_action_2", "other_player", opponent);
            texts.count = streak;
            break;
        case kKindReplay:
            // The replay names the user from the game's record, not the board model's opponent,
            // and shows the playback word instead of the chosen one.
            texts.first = format("game_screen.playback_action_1", "other_player",
                                 texts.user ? texts.user->GetDisplayUserName() : std::string());
            texts.second = format("game_screen.playback_action_2", "drawing_phrase", replayedWord());
            texts.count = streak;
            break;
        default:
            break;
    }
    return texts;
}

DrawingTitleBar::Texts DrawingTitleBar::textsForEvent() {
    Texts texts;
    const KDEventNameLogo& event = KDEventsManager::_KDEventsRunningEvent;
    const KDEventChallengeItem& challenge = KDEventsManager::_KDEventsRunningChallenge;
    texts.first = inLocale(event.namesByLocale, event.name);
    texts.second = inLocale(challenge.namesByLocale, challenge.name);
    // The index counts from zero and the bar from one, so index 0 shows as "1".
    texts.count =
        std::to_string(static_cast<long long>(KDEventsManager::_KDEventsRunningChallengeDrawingIndex) + 1);
    cocos2d::Sprite* badge = ImageCache::GetInstance()->getSpriteForBadgeName(
        ImageCache::GetSafeFileName(KDEventsManager::GetEventIconURL()));
    // The bar makes its own sprite on the badge's frame, because a node can have only one parent.
    // Without a badge the picture stays null and addPicture uses the generic one.
    if (badge) texts.picture = cocos2d::Sprite::createWithSpriteFrame(badge->getSpriteFrame());
    return texts;
}

DrawingTitleBar::Texts DrawingTitleBar::textsForTimedMode() {
    Texts texts;
    // Read once, so that the name, the number and the id all belong to the same drawing.
    const TimedDrawing drawing = timedDrawing();
    texts.first = text("game_screen.guess_action_1");
    texts.second = format("game_screen.guess_action_2", "other_player", drawing.artistName);
    texts.count = std::to_string(drawing.number);
    texts.userId = drawing.artistId;
    texts.user = UserManager::GetInstance()->GetUserData(texts.userId);
    return texts;
}

// A loaded user is looked up by user id to get the social id. Without one, the weekly and bonus
// modes use the artist's id as it stands, and everything else gives 0, for which addPicture starts
// no wait.
uint64_t DrawingTitleBar::pictureSocialId(const Texts& texts) const {
    if (texts.user) return UserManager::GetInstance()->GetFacebookIDByID(texts.userId);
    const int mode = challengeMode();
    if (mode == kTimedWeekly || mode == kTimedBonus) return timedDrawing().artistId;
    return 0;
}

void DrawingTitleBar::addPicture(const Texts& texts) {
    if (avatar) fitHeight(avatar, genericPictureHeight);
    const uint64_t id = pictureSocialId(texts);
    ImageCache* cache = ImageCache::GetInstance();
    const auto signedId = static_cast<long long>(id);
    if (cache->hasImageInCache(signedId)) {
        cocos2d::Sprite* cached = cache->getSpriteForId(signedId);
        // A badge chosen for the event stays; the cached picture is used only when nothing has
        // been set. If the cache yields no sprite after all, the generic picture steps in.
        if (!avatar && cached) avatar = cocos2d::Sprite::createWithSpriteFrame(cached->getSpriteFrame());
        if (!avatar) avatar = frameSprite(kGenericPicture);
        fitHeight(avatar, genericPictureHeight);
    } else {
        if (!avatar) avatar = frameSprite(kGenericPicture);
        // Without a cached picture the sprite is only ever made smaller here, while a cached one
        // above is scaled up or down to the common height.
        if (avatar->getContentSize().height > genericPictureHeight) fitHeight(avatar, genericPictureHeight);
        if (id != 0) {
            // The handler ignores events while this is 0, so the id is set before registering.
            awaitedPictureId = id;
            EventManager::GetInstance()->RegisterForEvent<DrawingTitleBar, ImageCachingCompleteEvent>(
                this, &DrawingTitleBar::OnImageCachingCompleteEvent);
        }
    }
    const Size box = avatar->getBoundingBox().size;
    // The sprite is placed by its centre, hence the half width. With a blue strip of 40, a picture
    // of 30 and a margin of 10, x is 65 and the picture's left edge lies at 50.
    avatar->setPosition(Vec2(blueStrip->getContentSize().width * blueStrip->getScaleX() + box.width / 2 +
                                 DisplaySettings::DefaultMarginX,
                             yellowStrip->getBoundingBox().size.height / 2));
    addChild(avatar);
}

void DrawingTitleBar::addTextLines(const Texts& texts) {
    const Size picture = avatar->getBoundingBox().size;
    // Half a margin beyond the picture's right edge. The picture must already be in place, so
    // addPicture has to run first.
    const float x = avatar->getPositionX() + picture.width / 2 + DisplaySettings::DefaultMarginX / 2;
    auto makeLine = [&](const std::string& line, float y) {
        cocos2d::Label* label =
            cocos2d::Label::createWithTTF(line, Fonts::GOTHAMNARROW_BOLD, 7, Size::ZERO,
                                          cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
        label->setTextColor(cocos2d::Color4B::BLACK);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(x, y));
        addChild(label);
        return label;
    };
    // Both heights follow the picture's: with a picture 36 high and a margin of 4, the first line
    // is centred at 28 and the second at 13.
    firstLine = makeLine(texts.first, DisplaySettings::DefaultMarginY + picture.height * 2 / 3);
    // The first line may run to the bar's right edge. The second has to stop before the timer,
    // which does not exist yet, so init sets its width later.
    firstLine->setDimensions(yellowStrip->getContentSize().width * yellowStrip->getScaleX() - x, 0);
    secondLine = makeLine(texts.second, picture.height / 4 + DisplaySettings::DefaultMarginY);
}

void DrawingTitleBar::addTimer() {
    const float side = DisplaySettings::GameScreenTitleBarHeight;
    // A square as wide as the bar is high, flush with the right end. Background, clock and time
    // are its children, so ShowTimer hides them all through this one node.
    timerNode = cocos2d::Node::create();
    timerNode->setContentSize(Size(side, side));
    timerNode->setPosition(Vec2(yellowStrip->getBoundingBox().size.width - side, 0));
    addChild(timerNode);

    timerBackground = frameSprite("fill_rect.png");
    const cocos2d::Color4B& fade = DisplaySettings::FadeWhite;
    // setColor takes no alpha, so the fade colour's alpha goes in separately as the opacity.
    timerBackground->setColor(cocos2d::Color3B(fade.r, fade.g, fade.b));
    timerBackground->setOpacity(fade.a);
    timerBackground->setPosition(Vec2(side / 2, side / 2));
    const Size fill = timerBackground->getContentSize();
    if (fill.width > 0 && fill.height > 0) {
        timerBackground->setScaleX(side / fill.width);
        timerBackground->setScaleY(side / fill.height);
    }
    timerNode->addChild(timerBackground);

    timerIcon = frameSprite("Timer.png");
    // The starting text gives the label a real height, which the layout below measures.
    timerLabel = cocos2d::Label::createWithTTF("00:00", Fonts::GOTHAMNARROW_BOLD, 8, Size::ZERO,
                                               cocos2d::TextHAlignment::CENTER);
    timerLabel->setTextColor(DisplaySettings::ColorDefaultGray);
    const float labelHeight = timerLabel->getContentSize().height;
    // The clock and its time stand one above the other inside the bar: a clock picture too tall for
    // that is drawn smaller, so that the time stays on the bar.
    const float iconRoom = side - labelHeight;
    const float iconOwn = timerIcon->getContentSize().height;
    // The check on iconRoom keeps the scale above zero when the label alone fills the bar.
    if (iconOwn > iconRoom && iconRoom > 0) timerIcon->setScale(iconRoom / iconOwn);
    const float iconHeight = timerIcon->getBoundingBox().size.height;
    // This is the top edge of the centred stack. With side 44, icon 30 and label 10 it is 42, so
    // the icon's centre lies at 27, the label's at 7, and 2 stay free above and below.
    const float middle = (side + iconHeight + labelHeight) / 2;
    timerIcon->setPosition(Vec2(side / 2, middle - iconHeight / 2));
    timerLabel->setPosition(Vec2(side / 2, middle - iconHeight - labelHeight / 2));
    timerNode->addChild(timerIcon);
    timerNode->addChild(timerLabel);
}

// The cache announces only the last picture of a batch, whatever picture this bar waits for: the
// bar looks its own picture up and leaves every other one alone.
void DrawingTitleBar::OnImageCachingCompleteEvent(ImageCachingCompleteEvent* event) {
    if (!event || awaitedPictureId == 0) return;
    cocos2d::Sprite* cached =
        ImageCache::GetInstance()->getSpriteForId(static_cast<long long>(awaitedPictureId));
    // If the batch did not bring the awaited picture, the id stays set and a later event tries
    // again.
    if (!cached || !avatar) return;
    // Changing the frame on the existing sprite keeps its position and its place in the bar. The
    // new frame may have another size, so the height is fitted again.
    avatar->setSpriteFrame(cached->getSpriteFrame());
    fitHeight(avatar, genericPictureHeight);
}

void DrawingTitleBar::ShowTimer(bool show) {
    timerShown = show;
    timerNode->setVisible(show);
    // ResetTimer and SetTimerTime change only the number, so the label is brought up to date here.
    // Showing the timer does not start it.
    if (show) timerLabel->setString(StringFormatter::SecondsToClock(timerSeconds, false, true, true));
}

void DrawingTitleBar::StartTimer() {
    // A second start changes nothing, so boards may call this without checking first.
    if (timerRunning) return;
    timerRunning = true;
    // Every frame, not every second: a one-second schedule made anew at each start would begin its
    // second again and drop the part already run.
    schedule(CC_SCHEDULE_SELECTOR(DrawingTitleBar::AdvanceTimer), 0);
}

void DrawingTitleBar::AdvanceTimer(float dt) {
    if (!timerRunning || dt <= 0) return;
    timerFraction += static_cast<double>(dt);
    // A long frame can hold several seconds: 0.4 left over plus a frame of 2.7 makes 3.1, which
    // gives three ticks and leaves 0.1.
    while (timerFraction >= 1.0) {
        timerFraction -= 1.0;
        UpdateTimer(1.0f);
    }
}

// The argument is ignored: each call adds exactly one second, and none while the clock is stopped.
// The label is written even when the timer is hidden.
void DrawingTitleBar::UpdateTimer(float) {
    if (!timerRunning) return;
    ++timerSeconds;
    timerLabel->setString(StringFormatter::SecondsToClock(timerSeconds, false, true, true));
}

void DrawingTitleBar::StopTimer() {
    if (!timerRunning) return;
    // The seconds and the fraction stay untouched, so the next start goes on from here; ResetTimer
    // is what clears them.
    timerRunning = false;
    unschedule(CC_SCHEDULE_SELECTOR(DrawingTitleBar::AdvanceTimer));
}
