/*
 * Shows the outcome of a timed-mode round, list or event in one of five layouts and moves the game
 * on afterwards. The labels, bands, rays and buttons are made once in init and then shown or
 * hidden. RefreshUI copies the model's figures into _record, resets visibility and styles, has the
 * fill method for _record.kind set the texts, and ends with Layout, which measures those texts to
 * place them. Continue and a completed share both lead to ShowNextScreen, which either refreshes
 * this screen for a finished list or changes the board's state.
 */
#include "BlitzquizResultsScreen.h"

#include <algorithm>
#include <limits>
#include <new>

#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "2d/ParticleGalaxy.h"
#include "2d/Sprite.h"
#include "BlitzquizFBShareEvent.h"
#include "BlitzquizManager.h"
#include "ContinueLater.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "FacebookImpl.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "OnlineImageSprite.h"
#include "PushNotificationManager.h"
#include "SoundManager.h"
#include "StringFormatter.h"
#include "UserManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "game/ui/ProgressBarV2.h"
#include "renderer/TextureCache.h"

const cocos2d::Color3B BlitzquizResultsScreen::sColorMileStoneRewardBg(80, 203, 245);
const cocos2d::Color3B BlitzquizResultsScreen::sColorEventMileStoneRewardBg(131, 108, 188);
const cocos2d::Color3B BlitzquizResultsScreen::sColorChallengeCompleteBg(253, 197, 82);
const cocos2d::Color3B BlitzquizResultsScreen::sColorChallengeCompleteBgGradient(255, 150, 82);

namespace {

// The values of the model's kind. OnContinueClicked tests them as an unbroken range from the first
// to the last, while RefreshUI, Layout and ShowNextScreen switch on them, so a new kind has to be
// added in all four places.
constexpr int kResultsMilestone = 0;
constexpr int kResultsWeekly = 1;
constexpr int kResultsBonus = 2;
constexpr int kResultsEventChallenge = 3;
constexpr int kResultsEvent = 4;

std::string resultsText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// Fills one named value. A text with two values is filled in two passes, with this result used as
// the format of the second, as fillMilestone does.
template <class T>
std::string resultsFormat(const char* key, const char* name, const T& value) {
    return LocalizationManager::GetInstance()->FormatString(resultsText(key), name, value);
}

// The zero dimensions let the label grow with its string, so its content size is that of the text.
// The layout methods rely on this and on the middle anchor when they stack rows by half heights.
cocos2d::Label* resultsLabel(const std::string& font, float size) {
    cocos2d::Label* label =
        cocos2d::Label::createWithTTF("", font, size, cocos2d::Size::ZERO, cocos2d::TextHAlignment::CENTER,
                                      cocos2d::TextVAlignment::CENTER);
    label->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
    return label;
}

// The small grey print: the caption, the player's name and the earnings heading.
cocos2d::Label* resultsSmallPrint() {
    cocos2d::Label* label = resultsLabel(Fonts::GOTHAMNARROW_MEDIUM, 6);
    const cocos2d::Color3B grey = DisplaySettings::ColorGrayTextFont;
    label->setTextColor(cocos2d::Color4B(grey.r, grey.g, grey.b, 255));
    label->enableShadow(cocos2d::Color4B::WHITE, cocos2d::Size(0, -0.1f), 0);
    return label;
}

cocos2d::Color4B resultsOpaque(const cocos2d::Color3B& colour) {
    return cocos2d::Color4B(colour.r, colour.g, colour.b, 255);
}

// A missing frame gives an empty sprite instead of null, because callers use the result without
// testing it.
cocos2d::Sprite* resultsSprite(const char* frame) {
    cocos2d::Sprite* sprite = cocos2d::Sprite::createWithSpriteFrameName(frame);
    return sprite != nullptr ? sprite : cocos2d::Sprite::create();
}

// Does nothing when no gameboard model is registered.
void resultsSetState(GameboardModel::State state) {
    if (auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD))
        board->setState(state, true, true);
}

// Takes the content size, which leaves the node's own scale out.
float halfHeight(const cocos2d::Node* node) {
    return node->getContentSize().height / 2;
}

}  // namespace

BlitzquizResultsScreen* BlitzquizResultsScreen::create() {
    auto* screen = new (std::nothrow) BlitzquizResultsScreen();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

bool BlitzquizResultsScreen::init() {
    if (!AbstractScreen::init()) return false;
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    // Shifted to the visible origin, so that everything under it can be placed with coordinates
    // from 0 to the visible size.
    _root = cocos2d::Node::create();
    _root->setPosition(cocos2d::Director::getInstance()->getVisibleOrigin());
    addChild(_root);
    buildBackground(visible);
    buildLabels();
    buildGalaxy();
    buildRays();
    buildButtons();
    // Later methods use these three without a null test, so a failure here fails init, and create
    // then deletes the screen.
    if (_galaxy == nullptr || _continue == nullptr || _share == nullptr) return false;
    HideAll();
    return true;
}

// The background with a band over its lower and its upper third, fading towards the middle.
void BlitzquizResultsScreen::buildBackground(const cocos2d::Size& visible) {
    // The drawing order is the background at -2, the galaxy and rays at -1, and labels and buttons
    // at 0 above them.
    _background = cocos2d::LayerColor::create(cocos2d::Color4B::WHITE, visible.width, visible.height);
    _root->addChild(_background, -2);
    _lowerBand = cocos2d::LayerGradient::create();
    _lowerBand->setContentSize(cocos2d::Size(visible.width, visible.height / 3));
    _lowerBand->setPosition(0, 0);
    _background->addChild(_lowerBand);
    _upperBand = cocos2d::LayerGradient::create();
    _upperBand->setContentSize(cocos2d::Size(visible.width, visible.height / 3));
    // With a height of 300 the band runs from 201 to 301, so it reaches past the top edge and
    // leaves no gap there.
    _upperBand->setPosition(0, 0.67f * visible.height);
    _background->addChild(_upperBand);
}

void BlitzquizResultsScreen::buildLabels() {
    _title = resultsLabel(Fonts::GOTHAM_BLACK, 18);
    _title->setTextColor(cocos2d::Color4B::WHITE);
    _title->enableShadow(cocos2d::Color4B(0, 102, 153, 255), cocos2d::Size(0, 0.1f), 0);
    _subtitle = resultsLabel(Fonts::GOTHAMNARROW_BOLD, 14);
    _subtitle->setTextColor(cocos2d::Color4B::WHITE);
    _subtitle->enableShadow(cocos2d::Color4B::GRAY, cocos2d::Size(0, 0.15f), 0);
    _lineA = resultsLabel(Fonts::GOTHAM_BLACK, 11);
    _lineB = resultsLabel(Fonts::GOTHAM_BLACK, 11);
    _caption = resultsSmallPrint();
    _time = resultsLabel(Fonts::GOTHAM_BLACK, 11);
    _time->setTextColor(cocos2d::Color4B::BLACK);
    _time->enableShadow(cocos2d::Color4B::GRAY, cocos2d::Size(0, -0.15f), 0);
    _bigBomb = resultsSprite("icon_bomb_large.png");
    _picture = resultsSprite("generic_profile.png");
    _playerName = resultsSmallPrint();
    _heading = resultsSmallPrint();
    _coins = resultsLabel(Fonts::GOTHAM_BLACK, 11);
    _coins->enableShadow(cocos2d::Color4B::WHITE, cocos2d::Size(0, -0.1f), 0);
    _bombs = resultsLabel(Fonts::GOTHAM_BLACK, 11);
    _bombs->setTextColor(resultsOpaque(DisplaySettings::ColorDarkGrayRSFont));
    _coinIcon = resultsSprite("icon_coin_amount2.png");
    _bombIcon = resultsSprite("icon_bomb_amount.png");
    // Kept before the first restoreStyles call, which applies it. It is the only record of line
    // A's font once layoutEventChallenge has changed the size.
    _lineAConfig = _lineA->getTTFConfig();
    for (cocos2d::Node* node : std::initializer_list<cocos2d::Node*>{
             _title, _subtitle, _lineA, _lineB, _caption, _time, _bigBomb, _picture, _playerName, _heading,
             _coins, _bombs, _coinIcon, _bombIcon})
        _root->addChild(node);
    restoreStyles();
}

// The galaxy swirls small specks of the particle texture out of the middle, behind the result.
void BlitzquizResultsScreen::buildGalaxy() {
    cocos2d::Texture2D* texture =
        cocos2d::Director::getInstance()->getTextureCache()->addImage("particle_texture.png");
    _galaxy = cocos2d::ParticleGalaxy::createWithTotalParticles(100);
    if (_galaxy == nullptr) return;
    // The size varies by 5 either way around 4, so specks reach up to 9 and the smallest come out
    // at nothing.
    _galaxy->setStartSize(4);
    _galaxy->setStartSizeVar(5);
    if (texture != nullptr) _galaxy->setTexture(texture);
    _root->addChild(_galaxy, -1);
}

void BlitzquizResultsScreen::buildButtons() {
    _continue = CustomButton::create("bluebutton2.png", "", "", cocos2d::ui::Widget::TextureResType::PLIST);
    // Returning early leaves the rest unbuilt; init sees the missing button and fails.
    if (_continue == nullptr) return;
    _continue->setTitleText(resultsText("weekly_challenge.home_screen.continue_challenge"));
    _continue->setTitleFontName(Fonts::GOTHAM_BLACK);
    _continue->setTitleFontSize(10);
    if (cocos2d::Label* title = _continue->getTitleRenderer())
        title->enableShadow(cocos2d::Color4B(0, 102, 153, 255), cocos2d::Size(0, 0.05f), 0);
    _continue->addClickEventListener([this](cocos2d::Ref* button) { OnContinueClicked(button); });
    _root->addChild(_continue);
    _share = CustomButton::create("fbshare2.png", "", "", cocos2d::ui::Widget::TextureResType::PLIST);
    if (_share == nullptr) return;
    _share->setTitleText(resultsText("fb_invite_screen.share"));
    _share->setTitleFontName(Fonts::GOTHAM_BLACK);
    _share->setTitleFontSize(10);
    if (cocos2d::Label* title = _share->getTitleRenderer())
        title->enableShadow(cocos2d::Color4B::GRAY, cocos2d::Size(0, 0.15f), 0);
    _share->addClickEventListener([this](cocos2d::Ref* button) { OnFBShareClicked(button); });
    _root->addChild(_share);
}

// The event layouts restyle line A, line B and the bomb icon; every other kind shows them as built.
void BlitzquizResultsScreen::restoreStyles() {
    // Undoes the system font size that layoutEventChallenge gives line A; setting the colour alone
    // would leave the smaller text behind.
    _lineA->setTTFConfig(_lineAConfig);
    _lineA->setTextColor(cocos2d::Color4B(51, 51, 51, 255));
    _lineA->disableEffect(cocos2d::LabelEffect::SHADOW);
    _lineB->setTextColor(cocos2d::Color4B(51, 51, 51, 255));
    // layoutWholeEvent turns this shadow's offset to 0.1 upwards; here it goes back to 0.1
    // downwards.
    _bombs->disableEffect(cocos2d::LabelEffect::SHADOW);
    _bombs->enableShadow(cocos2d::Color4B::WHITE, cocos2d::Size(0, -0.1f), 0);
    _bombIcon->setScale(1.0f);
}

// Two rings of rays behind the result: 18 rays 20 degrees apart and 36 rays 10 degrees apart. Each turns
// at its ring's own pace (180 degrees in 10 s or in 20 s) plus the screen's 180 degrees in 20 s, once:
// appearing again does not speed them up. One action per ray, as this engine's rotations do not add up.
void BlitzquizResultsScreen::buildRays() {
    _rays = cocos2d::Node::create();
    _root->addChild(_rays, -1);
    // Both rings close the circle: 18 times 20 and 36 times 10 are 360 degrees. The speeds add up
    // to 18 + 9 = 27 degrees a second for the first ring and 9 + 9 = 18 for the second.
    const struct {
        int count;
        float step;
        float degreesPerSecond;
    } rings[] = {{18, 20, 180.0f / 10 + 180.0f / 20}, {36, 10, 180.0f / 20 + 180.0f / 20}};
    for (const auto& ring : rings) {
        for (int i = 0; i < ring.count; ++i) {
            cocos2d::Sprite* ray = resultsSprite("particle_burst3.png");
            // The ray turns about its top right corner, and the negative scale flips it over that
            // corner, so it points outwards from the common centre.
            ray->setAnchorPoint(cocos2d::Vec2(1, 1));
            ray->setScale(-1);
            ray->setRotation(ring.step * static_cast<float>(i));
            // The rotation is relative, so each repeat carries on from the angle reached. In 20
            // seconds the first ring turns 540 degrees and the second 360.
            ray->runAction(
                cocos2d::RepeatForever::create(cocos2d::RotateBy::create(20, 20 * ring.degreesPerSecond)));
            _rays->addChild(ray);
        }
    }
}

void BlitzquizResultsScreen::screenWillAppear() {
    // Registered only while the screen is up and paired with screenDidDisappear. A share that
    // completes after that must not call ShowNextScreen.
    EventManager::GetInstance()->RegisterForEvent(this, &BlitzquizResultsScreen::OnBlitzquizFBShareCompleted);
    RefreshUI();
}

void BlitzquizResultsScreen::screenDidDisappear() {
    HideAll();
    EventManager::GetInstance()->UnRegisterForEvent(this,
                                                    &BlitzquizResultsScreen::OnBlitzquizFBShareCompleted);
}

// Hides every child of the root but the background, including the progress bar and event icon when
// they exist. The fill methods start from this state and only switch on what their kind needs.
void BlitzquizResultsScreen::HideAll() {
    for (cocos2d::Node* node : _root->getChildren()) node->setVisible(node == _background);
    // The bands are children of the background, which stays visible, so the loop does not reach
    // them.
    _lowerBand->setVisible(false);
    _upperBand->setVisible(false);
}

// Reads as 0 without a local user.
int BlitzquizResultsScreen::metric(const char* name) const {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    const int cid = BlitzquizManager::GetInstance()->GetCurrentChallengeId();
    return user != nullptr ? user->GetBlitzquizMetric(cid, name, 0) : 0;
}

// Runs on every appearance and again from ShowNextScreen when a milestone turns into the weekly
// result, so it has to clear whatever the previous kind left behind.
void BlitzquizResultsScreen::RefreshUI() {
    // Without a model the record keeps its previous values.
    if (auto* model = Model::sharedModel()->get<BlitzquizModel>(Model::BLITZQUIZ)) {
        _record.bombs = model->bombs;
        _record.coins = model->coins;
        _record.kind = model->kind;
        _record.fromChallenge = model->fromChallenge;
    }
    // Lets ShowNextScreen act again for the result now shown.
    _movedOn = false;
    HideAll();
    restoreStyles();
    // OnContinueClicked pauses the button's listeners. Without this the button would stay dead
    // when the same screen is shown again.
    _eventDispatcher->resumeEventListenersForTarget(_continue, false);
    _continue->setVisible(true);
    // The bar is built from fixed figures, so it is dropped here and made anew by buildProgressBar
    // when the weekly list needs it. The null pointer tells the layout that there is none.
    if (_progressBar != nullptr) {
        _progressBar->removeFromParent();
        _progressBar = nullptr;
    }
    switch (_record.kind) {
        case kResultsMilestone:
            fillMilestone();
            break;
        case kResultsWeekly:
        case kResultsBonus:
            fillListCompleted(_record.kind == kResultsBonus);
            break;
        case kResultsEventChallenge:
        case kResultsEvent:
            fillEvent();
            break;
        // An unknown kind shows just the background and the continue button; Layout then returns
        // before it places rows or plays the sound.
        default:
            break;
    }
    const float width = cocos2d::Director::getInstance()->getVisibleSize().width;
    // The scale of an earlier, longer title must not stay on a shorter one. A title 400 wide in a
    // window 320 wide is squeezed to 0.8 horizontally and keeps its height.
    _title->setScaleX(1.0f);
    const float titleWidth = _title->getContentSize().width;
    if (titleWidth > width) _title->setScaleX(width / titleWidth);
    // Comes last because it measures the strings and reads the visibility set by the fill method.
    Layout();
}

void BlitzquizResultsScreen::showBands(const cocos2d::Color3B& colour, const cocos2d::Color3B& gradient) {
    // A gradient runs from its start at the top to its end at the bottom by default. The lower
    // band is therefore opaque at the bottom edge, the upper one at the top edge, and both thin
    // out to an opacity of 120 towards the middle.
    _lowerBand->setStartColor(colour);
    _lowerBand->setStartOpacity(120);
    _lowerBand->setEndColor(gradient);
    _lowerBand->setEndOpacity(255);
    _upperBand->setStartColor(gradient);
    _upperBand->setStartOpacity(255);
    _upperBand->setEndColor(colour);
    _upperBand->setEndOpacity(120);
    _lowerBand->setVisible(true);
    _upperBand->setVisible(true);
}

// The milestone's title counts the drawings guessed of the list's.
void BlitzquizResultsScreen::fillMilestone() {
    _background->setColor(sColorMileStoneRewardBg);
    BlitzquizConstants* challenge = BlitzquizManager::GetInstance()->GetCurrentChallenge();
    // The inner call fills in the number guessed and the outer one the list's length, which counts
    // as 0 without a challenge.
    _title->setString(LocalizationManager::GetInstance()->FormatString(
        resultsFormat("weekly_challenge.reward_screen.reward_msg", "drawn_count", metric("drawingsGuessed")),
        "max_words", challenge != nullptr ? challenge->drawingCount : 0));
    _lineA->setString(resultsText("weekly_challenge.reward_screen.you_earned"));
    // Only exactly one bomb takes the singular text, which has no number to fill in; 0 takes the
    // counted form.
    _lineB->setString(_record.bombs == 1 ? resultsText("weekly_challenge.reward_screen.reward_quant_1")
                                         : resultsFormat("weekly_challenge.reward_screen.reward_quant",
                                                         "no_bombs", _record.bombs));
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (cocos2d::Node* node : {static_cast<cocos2d::Node*>(_title), static_cast<cocos2d::Node*>(_lineA),
                                static_cast<cocos2d::Node*>(_lineB), static_cast<cocos2d::Node*>(_bigBomb),
                                static_cast<cocos2d::Node*>(_galaxy), _rays})
        node->setVisible(true);
    // Has to be settled before Layout, because layoutButtons places the continue button according
    // to whether this one is visible.
    _share->setVisible(FacebookImpl::GetInstance()->GetIsLoggedIn());
}

// The weekly list's bar: drawings guessed of the list's, a gift at each milestone.
void BlitzquizResultsScreen::buildProgressBar() {
    BlitzquizConstants* challenge = BlitzquizManager::GetInstance()->GetCurrentChallenge();
    // Without a challenge there is no bar, and layoutListCompleted skips it.
    if (challenge == nullptr) return;
    const float width = cocos2d::Director::getInstance()->getVisibleSize().width * 2 / 3;
    // One icon for each milestone, so both lists passed to the bar have the same length.
    std::vector<std::string> icons(challenge->milestoneTargets.size(), "Gift_Green.png");
    ProgressBarV2* bar =
        ProgressBarV2::create(metric("drawingsGuessed"), challenge->drawingCount, challenge->milestoneTargets,
                              icons, width, cocos2d::Color4B::GREEN);
    if (bar == nullptr) return;
    _progressBar = bar;
    _root->addChild(bar);
}

// Serves both lists. What they share comes first; the bonus list returns before the bar, time,
// caption and bombs, which then stay hidden from HideAll.
void BlitzquizResultsScreen::fillListCompleted(bool bonus) {
    _background->setColor(sColorChallengeCompleteBg);
    showBands(sColorChallengeCompleteBg, sColorChallengeCompleteBgGradient);
    _title->setString(resultsText("weekly_challenge.reward_screen.challenge_completed"));
    _subtitle->setString(resultsText("weekly_challenge.reward_screen.challenge"));
    _heading->setString(resultsText("weekly_challenge.reward_screen.total_earnings"));
    _coins->setString(
        resultsFormat("weekly_challenge.reward_screen.coins_earned", "coins_bq", _record.coins));
    _coins->setTextColor(bonus ? cocos2d::Color4B::BLACK
                               : resultsOpaque(DisplaySettings::ColorDarkGrayRSFont));
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    // Sets an empty name without a user, so that the name of an earlier appearance does not
    // linger.
    _playerName->setString(user != nullptr ? user->GetDisplayUserName() : std::string());
    for (cocos2d::Node* node :
         {static_cast<cocos2d::Node*>(_title), static_cast<cocos2d::Node*>(_subtitle),
          static_cast<cocos2d::Node*>(_coins), static_cast<cocos2d::Node*>(_coinIcon),
          static_cast<cocos2d::Node*>(_picture), static_cast<cocos2d::Node*>(_playerName),
          static_cast<cocos2d::Node*>(_heading), static_cast<cocos2d::Node*>(_galaxy), _rays})
        node->setVisible(true);
    _share->setVisible(GameSettings::GetIsLoggedIntoFacebook());
    if (bonus) return;
    buildProgressBar();
    _caption->setString(resultsText("weekly_challenge.reward_screen.all_gusses"));
    _time->setString(StringFormatter::TimeToString(metric("totalTime")));
    _bombs->setString(
        resultsFormat("weekly_challenge.reward_screen.bombs_earned", "bombs_bq", _record.bombs));
    _caption->setVisible(true);
    _time->setVisible(true);
    // Besides hiding a zero, this chooses the row's form: layoutEarnings centres the coins alone
    // when the bombs text is hidden.
    _bombs->setVisible(_record.bombs >= 1);
    _bombIcon->setVisible(_record.bombs >= 1);
}

void BlitzquizResultsScreen::fillEvent() {
    _background->setColor(sColorEventMileStoneRewardBg);
    // With the same colour at both ends only the opacity changes across the bands.
    showBands(sColorEventMileStoneRewardBg, sColorEventMileStoneRewardBg);
    _rays->setVisible(true);
    _title->setVisible(true);
    _lineA->setVisible(true);
    // The share button is not switched on for either event kind, so layoutButtons centres the
    // continue button.
    if (_record.kind == kResultsEvent) return fillWholeEvent();
    fillEventChallenge();
}

// The challenge just completed names itself; the one it unlocked is named below.
void BlitzquizResultsScreen::fillEventChallenge() {
    const int running = KDEventsManager::_KDEventsRunningChallenge.id;
    _title->setString(resultsText("weekly_challenge.reward_screen.challenge_completed"));
    _subtitle->setString(KDEventsManager::GetChallengeNameForId(running));
    _lineA->setString(resultsText("events.bq.unlocked"));
    // The unlocked challenge is taken to be the one whose id follows the running one's.
    _lineB->setString(KDEventsManager::GetChallengeNameForId(running + 1));
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    _playerName->setString(user != nullptr ? user->GetDisplayUserName() : std::string());
    makeEventIcon();
    for (cocos2d::Node* node : {static_cast<cocos2d::Node*>(_subtitle), static_cast<cocos2d::Node*>(_lineB),
                                static_cast<cocos2d::Node*>(_galaxy)})
        node->setVisible(true);
    // HideAll has hidden an icon kept from an earlier appearance, and a new one is made hidden, so
    // both need showing here.
    if (_eventIcon != nullptr) _eventIcon->setVisible(true);
}

void BlitzquizResultsScreen::fillWholeEvent() {
    // Held in a local because the iterator found below points into its map.
    const KDEventNameLogo event = KDEventsManager::GetNameAndLogo();
    const auto named = event.namesByLocale.find(GameSettings::GetSelectedLocale());
    _title->setString(resultsText("events.excellent"));
    // Falls back to the event's general name when the selected locale has none of its own.
    _subtitle->setString(named != event.namesByLocale.end() ? named->second : event.name);
    _lineA->setString(resultsText("weekly_challenge.reward_screen.you_earned"));
    _bombs->setString(
        resultsFormat("weekly_challenge.reward_screen.bombs_earned", "bombs_bq", _record.bombs));
    // Shown whatever the count, unlike on the weekly list.
    _bombs->setVisible(true);
    _bombIcon->setVisible(true);
}

// The running event's icon, from the folder for this screen's art; made again when another event runs.
void BlitzquizResultsScreen::makeEventIcon() {
    const std::string url = KDEventsManager::GetEventIconURL();
    // The same address keeps the loaded icon and avoids another download; an empty address leaves
    // things as they are.
    if (url.empty() || (_eventIcon != nullptr && url == _eventIconUrl)) return;
    if (_eventIcon != nullptr) _eventIcon->removeFromParent();
    _eventIcon = OnlineImageSprite::create();
    if (_eventIcon == nullptr) return;
    // Recorded only once the sprite exists. If creation fails the pointer is null, the address
    // comparison is skipped, and the next call tries again.
    _eventIconUrl = url;
    _eventIcon->setVisible(false);
    _root->addChild(_eventIcon);
    _eventIcon->loadImage(url, false);
}

void BlitzquizResultsScreen::Layout() {
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    // Centres everything first, so the methods below need to set x only for what is off centre.
    // The background fills the window from its corner, and the bar is placed by its left edge, so
    // both are left out.
    for (cocos2d::Node* node : _root->getChildren())
        if (node != _background && node != _progressBar) node->setPositionX(w / 2);
    layoutButtons();
    _galaxy->setPosition(w / 2, h / 2);
    _rays->setPosition(w / 2, h / 2);
    switch (_record.kind) {
        case kResultsMilestone:
            layoutMilestone(w, h);
            break;
        case kResultsWeekly:
        case kResultsBonus:
            layoutListCompleted(w, h);
            break;
        case kResultsEventChallenge:
            layoutEventChallenge(w, h);
            break;
        case kResultsEvent:
            layoutWholeEvent(w, h);
            break;
        default:
            return;
    }
    // Needs the final row positions, so it follows the layout of the kind, while the buttons have
    // had their usual place since layoutButtons.
    keepButtonsClear();
    SoundManager::GetInstance()->PlaySound(SoundTrackReveal);
}

// On a short window the lowest row (the earnings) comes down onto the buttons: they then sit a margin
// under the lowest element shown, and never closer than a margin to the window's bottom.
void BlitzquizResultsScreen::keepButtonsClear() {
    // Starts at the largest value, so with no row visible the test below passes and the buttons
    // stay where they are.
    float lowest = std::numeric_limits<float>::max();
    for (cocos2d::Node* node : std::initializer_list<cocos2d::Node*>{
             _title, _subtitle, _lineA, _lineB, _caption, _time, _bigBomb, _picture, _playerName, _heading,
             _coins, _bombs, _coinIcon, _bombIcon}) {
        if (node->isVisible()) lowest = std::min(lowest, node->getBoundingBox().getMinY());
    }
    const float dy = DisplaySettings::DefaultMarginY;
    // The bounding box includes the scale, which matters for the enlarged button on a tablet.
    const float half = _continue->getBoundingBox().size.height / 2;
    // With a half height of 20, a margin of 5 and the button at 60, its top plus the margin is 85.
    // If the lowest row ends at 70 the button moves to 70 - 5 - 20 = 45; if it ends at 40 the
    // result would be 15, and the bottom limit of 25 wins.
    if (_continue->getPositionY() + half + dy <= lowest) return;
    const float y = std::max(lowest - dy - half, half + dy);
    _continue->setPositionY(y);
    // Moved together so that the two buttons stay in one line.
    _share->setPositionY(y);
}

void BlitzquizResultsScreen::layoutMilestone(float w, float h) {
    const float dy2 = DisplaySettings::DoubleMarginY;
    _bigBomb->setPosition(w / 2, h / 2);
    // Each row is placed from the one above it, so the order of these lines matters. Line B sits
    // directly under line A without a margin.
    _title->setPositionY(h - 4 * dy2);
    _lineA->setPositionY(_title->getPositionY() - halfHeight(_title) - 2 * dy2);
    _lineB->setPositionY(_lineA->getPositionY() - halfHeight(_lineA) - halfHeight(_lineB));
}

// The weekly list has its title under the subtitle, the bar, the time and its caption; the bonus list
// only the title, a little higher, and its coins.
void BlitzquizResultsScreen::layoutListCompleted(float w, float h) {
    const float dy2 = DisplaySettings::DoubleMarginY;
    const float dy = DisplaySettings::DefaultMarginY;
    // The picture in the middle is the fixed point: the name, heading and earnings hang below it
    // in turn, the time and caption stack up above it, and the subtitle and title come down from
    // the top edge.
    _picture->setPosition(w / 2, h / 2);
    _playerName->setPositionY(_picture->getPositionY() - halfHeight(_picture) - dy);
    _subtitle->setPositionY(h - 4 * dy2);
    _heading->setPositionY(_playerName->getPositionY() - halfHeight(_playerName) - 3 * dy2);
    // Passes the centre of the row, half a coin icon and a margin under the heading.
    layoutEarnings(_heading->getPositionY() - halfHeight(_heading) - dy - halfHeight(_coinIcon));
    if (_record.kind == kResultsBonus) {
        _title->setPositionY(_subtitle->getPositionY() - halfHeight(_subtitle) - dy2);
        return;
    }
    _title->setPositionY(_subtitle->getPositionY() - _subtitle->getContentSize().height);
    // Half a margin between the time and its caption, taken from the margin over the picture: the
    // caption's descenders reach below its box, onto the time's letters, and wide windows leave no room
    // above the caption.
    _time->setPositionY(_picture->getPositionY() + halfHeight(_picture) + dy2 - dy / 2 + halfHeight(_time));
    // With the picture's centre at 200 and its half height 30, margins of 10 and 6 and a time half
    // height of 8, the time lands at 200 + 30 + 10 - 3 + 8 = 245. A caption with half height 4
    // then goes to 245 + 8 + 3 + 4 = 260, which leaves a gap of 3 between them.
    _caption->setPositionY(_time->getPositionY() + halfHeight(_time) + dy / 2 + halfHeight(_caption));
    if (_progressBar == nullptr) return;
    const cocos2d::Size bar = _progressBar->getContentSize();
    // Half a bar width left of the centre, as the bar's position is its left edge.
    _progressBar->setPosition(w / 2 - bar.width / 2,
                              _title->getPositionY() - halfHeight(_title) - dy2 - bar.height / 2);
}

void BlitzquizResultsScreen::layoutEventChallenge(float w, float h) {
    const float dy2 = DisplaySettings::DoubleMarginY;
    _share->setVisible(false);
    _subtitle->setPositionY(h - 4 * dy2);
    _title->setPositionY(_subtitle->getPositionY() - _subtitle->getContentSize().height);
    // The icon is missing when its address was empty or its creation failed; the rest of the
    // layout does not depend on it.
    if (_eventIcon != nullptr) {
        _eventIcon->setPosition(w / 2, h / 2);
        _playerName->setPositionY(_eventIcon->getPositionY() - halfHeight(_eventIcon) -
                                  DisplaySettings::DefaultMarginY);
    }
    // Replaces the font that line A was built with, so the half heights used below are those of
    // the smaller text. The next RefreshUI restores it through restoreStyles.
    _lineA->setSystemFontSize(8);
    _lineA->enableShadow(cocos2d::Color4B::WHITE, cocos2d::Size(0, 0.1f), 0);
    _lineA->setPositionY(_title->getPositionY() - halfHeight(_title) - 7 * dy2);
    _lineB->setTextColor(cocos2d::Color4B::WHITE);
    _lineB->setPositionY(_lineA->getPositionY() - halfHeight(_lineA) - halfHeight(_lineB));
}

void BlitzquizResultsScreen::layoutWholeEvent(float w, float h) {
    const float dx2 = DisplaySettings::DoubleMarginX;
    const float dy2 = DisplaySettings::DoubleMarginY;
    _subtitle->setPositionY(h - 4 * dy2);
    _title->setPositionY(_subtitle->getPositionY() - _subtitle->getContentSize().height);
    _lineA->enableShadow(cocos2d::Color4B::WHITE, cocos2d::Size(0, 0.1f), 0);
    _lineA->setPositionY(_title->getPositionY() - halfHeight(_title) - 4 * dy2);
    // Also undone by restoreStyles; without that the weekly list's earnings row would inherit the
    // larger icon.
    _bombIcon->setScale(1.4f);
    _bombIcon->setPosition(w / 2 + dx2 / 3, h / 2 + dy2 / 2);
    _bombs->enableShadow(cocos2d::Color4B::WHITE, cocos2d::Size(0, 0.1f), 0);
    // Uses the unscaled icon height. With a height of 300, an icon 40 high and a double margin of
    // 10, the icon's centre is at 155 and the text's at 150 + 40 + 30 = 220, clear of the icon's
    // enlarged top at 183.
    _bombs->setPosition(_bombIcon->getPositionX() - dx2 / 2,
                        h / 2 + _bombIcon->getContentSize().height + 3 * dy2);
}

// With the share button the two sit either side of the centre; alone, the continue button is centred.
void BlitzquizResultsScreen::layoutButtons() {
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float dx2 = DisplaySettings::DoubleMarginX;
    const float y = visible.height / 10 + _continue->getContentSize().height;
    _continue->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
    _share->setAnchorPoint(cocos2d::Vec2::ANCHOR_MIDDLE);
    // In a window 320 wide, with a button 100 wide and a double margin of 10, the centre is at 220
    // and the left edge at 170. The continue button mirrors this and ends at 150.
    _share->setPosition(cocos2d::Vec2(w / 2 + _share->getContentSize().width / 2 + dx2, y));
    if (_share->isVisible()) {
        // Takes back the tablet scale left by an earlier layout without the share button.
        _continue->setScale(1.0f);
        if (cocos2d::Label* title = _continue->getTitleRenderer()) title->setScale(1.0f);
        _continue->setPosition(cocos2d::Vec2(w / 2 - _continue->getContentSize().width / 2 - dx2, y));
        return;
    }
    // A tablet's bigger button keeps its title at the size of the share button's.
    _continue->setScale(DisplaySettings::isIPad ? 1.1f : 1.0f);
    if (cocos2d::Label* title = _continue->getTitleRenderer())
        title->setScale(DisplaySettings::isIPad ? 1.0f / 1.1f : 1.0f);
    _continue->setPosition(cocos2d::Vec2(w / 2, y));
}

// Coins alone are centred with their icon as one group; with bombs, coins left and bombs right.
void BlitzquizResultsScreen::layoutEarnings(float rowY) {
    const float w = cocos2d::Director::getInstance()->getVisibleSize().width;
    const float dx = DisplaySettings::DefaultMarginX;
    const float dx2 = DisplaySettings::DoubleMarginX;
    for (cocos2d::Node* node : {static_cast<cocos2d::Node*>(_coins), static_cast<cocos2d::Node*>(_coinIcon),
                                static_cast<cocos2d::Node*>(_bombs), static_cast<cocos2d::Node*>(_bombIcon)})
        node->setPositionY(rowY);
    const float coinIconW = _coinIcon->getContentSize().width;
    const float coinsW = _coins->getContentSize().width;
    // With an icon 20 wide, a margin of 5 and a text 75 wide, g is 50. The icon then spans from 50
    // to 30 left of the centre, and the text runs from 25 left of it to 50 right.
    if (!_bombs->isVisible()) {
        const float g = (coinIconW + dx + coinsW) / 2;
        _coinIcon->setPositionX(w / 2 - g + coinIconW / 2);
        _coins->setPositionX(w / 2 + g - coinsW / 2);
        return;
    }
    const float bombIconW = _bombIcon->getContentSize().width;
    _bombIcon->setPositionX(w / 2 + dx2 / 2 + bombIconW / 2);
    // The text is centred on its position: it starts a margin right of its icon, as the coins end a
    // margin left of theirs. Centred one icon width and two margins on, a text wider than that ran
    // under the icon.
    _bombs->setPositionX(_bombIcon->getPositionX() + bombIconW / 2 + dx + _bombs->getContentSize().width / 2);
    // The coins text ends a double margin left of the centre, and its icon goes before it, so a
    // longer amount grows to the left, away from the bombs.
    _coins->setPositionX(w / 2 - dx2 - coinsW / 2);
    _coinIcon->setPositionX(_coins->getPositionX() - coinsW / 2 - dx - coinIconW / 2);
}

void BlitzquizResultsScreen::OnContinueClicked(cocos2d::Ref* button) {
    // Stops further taps on the button while the game moves on; RefreshUI resumes its listeners.
    if (auto* node = dynamic_cast<cocos2d::Node*>(button))
        _eventDispatcher->pauseEventListenersForTarget(node, false);
    if (_record.kind < kResultsMilestone || _record.kind > kResultsEvent) return;
    ShowNextScreen();
}

void BlitzquizResultsScreen::OnFBShareClicked(cocos2d::Ref*) {
    // Only starts the post. The screen moves on when the completion event reaches
    // OnBlitzquizFBShareCompleted, and the event kinds post nothing.
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    if (_record.kind == kResultsMilestone) return manager->PostMilestoneReward(_record.bombs);
    if (_record.kind == kResultsWeekly || _record.kind == kResultsBonus) manager->PostChallengeComplete();
}

void BlitzquizResultsScreen::OnBlitzquizFBShareCompleted(BlitzquizFBShareEvent*) {
    ShowNextScreen();
}

// A finished list goes back to the start state: the board would only hear that nothing is left.
void BlitzquizResultsScreen::ShowNextScreen() {
    // Continue and a completed share can both arrive for one result; only the first may change the
    // state and ask for the next drawing.
    if (_movedOn) return;
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    // The last milestone may also finish the list. The model is then rewritten as a weekly result
    // with the challenge's total coins and bombs, and the same screen is filled again. _movedOn is
    // still false there, so the next continue leaves for the start state.
    if (_record.kind == kResultsMilestone && manager->IsCurrentChallengeCompleted()) {
        if (auto* model = Model::sharedModel()->get<BlitzquizModel>(Model::BLITZQUIZ)) {
            model->kind = kResultsWeekly;
            model->coins = metric("rewardsEarned");
            model->bombs = metric("bombsEarned");
            model->fromChallenge = true;
        }
        RefreshUI();
        return;
    }
    // Set before the state changes, so that a share completion arriving during or after the change
    // does nothing.
    _movedOn = true;
    switch (_record.kind) {
        case kResultsMilestone:
            resultsSetState(GameboardModel::STATE_BLITZQUIZ);
            break;
        case kResultsWeekly:
        case kResultsBonus:
            resultsSetState(GameboardModel::STATE_BLITZQUIZ_START);
            break;
        case kResultsEventChallenge:
            resultsSetState(GameboardModel::STATE_CHALLENGE_DASHBOARD);
            break;
        case kResultsEvent:
            // An event result not reached from a challenge goes to the main state and returns
            // here, without the call at the end that the other kinds reach.
            if (!_record.fromChallenge) return resultsSetState(GameboardModel::STATE_MAIN);
            resultsSetState(GameboardModel::STATE_CHALLENGE_DASHBOARD);
            break;
        default:
            return;
    }
    manager->ShowAdAndNextDrawing();
}

void BlitzquizResultsScreen::backButtonHandler(cocos2d::Ref*) {
    // The back button works as a toggle: the first press opens the popup, and a second one closes
    // it and leaves the result in place.
    if (getChildByName(kGiveUpPopupName) != nullptr) {
        removeChildByName(kGiveUpPopupName, true);
        return;
    }
    showGiveUpPopup();
}

void BlitzquizResultsScreen::showGiveUpPopup() {
    ContinueLater* popup = ContinueLater::create();
    if (popup == nullptr) return;
    popup->SetCallback([this](void* result) { OnPopupClosed(result); });
    // Added to the screen itself and not to the root, so HideAll does not touch it. The name is
    // how backButtonHandler finds it again.
    addChild(popup, 6, kGiveUpPopupName);
}

void BlitzquizResultsScreen::OnPopupClosed(void* result) {
    // The result serves only as a yes or no: null leaves the screen as it is, and the pointer is
    // never read through.
    if (result == nullptr) return;
    // Goes by the manager's mode, not by the kind of result shown. An event returns to its
    // dashboard without the notification popup, which belongs to the way back to the start state.
    if (BlitzquizManager::GetInstance()->GetChallengeMode() == BlitzquizManager::ModeEvent)
        return resultsSetState(GameboardModel::STATE_CHALLENGE_DASHBOARD);
    PushNotificationManager::ShowPushNotificationPopup(PUSH_NOTIFICATION_POPUP_LAYOUT_BLITZ_QUIZ);
    resultsSetState(GameboardModel::STATE_BLITZQUIZ_START);
}
