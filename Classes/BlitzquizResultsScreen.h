#pragma once

#include <string>

#include "2d/Label.h"
#include "game/model/BlitzquizModel.h"
#include "game/view/screens/AbstractScreen.h"

namespace cocos2d {
class LayerColor;
class LayerGradient;
class ParticleGalaxy;
class Sprite;
}  // namespace cocos2d
class BlitzquizFBShareEvent;
class CustomButton;
class OnlineImageSprite;

// Screen 25: what a milestone, a finished weekly or bonus list, an event challenge or a whole event
// earned, read from the results record the timed mode left in the model, with a continue button that
// moves the play on once per appearance.
class BlitzquizResultsScreen : public AbstractScreen {
public:
    static const cocos2d::Color3B sColorMileStoneRewardBg;
    static const cocos2d::Color3B sColorEventMileStoneRewardBg;
    static const cocos2d::Color3B sColorChallengeCompleteBg;
    static const cocos2d::Color3B sColorChallengeCompleteBgGradient;
    static constexpr const char* kGiveUpPopupName = "giveuppopup";

    static BlitzquizResultsScreen* create();
    static AbstractScreen* createScreen() { return create(); }

    bool init() override;
    void screenWillAppear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;

    void OnContinueClicked(cocos2d::Ref* button);
    void OnFBShareClicked(cocos2d::Ref* button);
    void OnBlitzquizFBShareCompleted(BlitzquizFBShareEvent* event);
    void HideAll();
    void RefreshUI();
    void Layout();
    void ShowNextScreen();
    void showGiveUpPopup();
    void OnPopupClosed(void* result);

    int shownKind() const { return _record.kind; }
    cocos2d::LayerColor* getBackground() const { return _background; }
    cocos2d::Label* getTitle() const { return _title; }
    cocos2d::Label* getLineB() const { return _lineB; }
    cocos2d::Label* getTime() const { return _time; }
    cocos2d::Label* getCoinsText() const { return _coins; }
    cocos2d::Label* getBombsText() const { return _bombs; }
    cocos2d::Sprite* getBigBomb() const { return _bigBomb; }
    CustomButton* getContinueButton() const { return _continue; }
    CustomButton* getShareButton() const { return _share; }
    cocos2d::Node* getRays() const { return _rays; }
    cocos2d::Node* getProgressBar() const { return _progressBar; }
    cocos2d::Sprite* getPicture() const { return _picture; }
    cocos2d::Label* getPlayerName() const { return _playerName; }
    cocos2d::Label* getSubtitle() const { return _subtitle; }
    cocos2d::Label* getLineA() const { return _lineA; }
    cocos2d::Label* getCaption() const { return _caption; }
    cocos2d::Label* getHeading() const { return _heading; }
    cocos2d::Sprite* getCoinIcon() const { return _coinIcon; }
    cocos2d::Sprite* getBombIcon() const { return _bombIcon; }
    cocos2d::LayerGradient* getLowerBand() const { return _lowerBand; }
    cocos2d::LayerGradient* getUpperBand() const { return _upperBand; }
    cocos2d::ParticleGalaxy* getGalaxy() const { return _galaxy; }
    // Null until an event result is shown while a special event with an icon runs.
    OnlineImageSprite* getEventIcon() const { return _eventIcon; }

private:
    void fillMilestone();
    void fillListCompleted(bool bonus);
    void fillEvent();
    void fillEventChallenge();
    void fillWholeEvent();
    void restoreStyles();
    void showBands(const cocos2d::Color3B& colour, const cocos2d::Color3B& gradient);
    void makeEventIcon();
    void layoutMilestone(float w, float h);
    void layoutListCompleted(float w, float h);
    void layoutEventChallenge(float w, float h);
    void layoutWholeEvent(float w, float h);
    void layoutEarnings(float rowY);
    void buildBackground(const cocos2d::Size& visible);
    void buildLabels();
    void buildButtons();
    void buildGalaxy();
    void buildRays();
    void buildProgressBar();
    void layoutButtons();
    void keepButtonsClear();
    int metric(const char* name) const;

    BlitzquizModel _record;
    // The play moved on from this appearance; later taps and share events do nothing.
    bool _movedOn = false;
    cocos2d::Node* _root = nullptr;
    cocos2d::LayerColor* _background = nullptr;
    cocos2d::LayerGradient* _lowerBand = nullptr;
    cocos2d::LayerGradient* _upperBand = nullptr;
    cocos2d::Label* _title = nullptr;
    cocos2d::Label* _subtitle = nullptr;
    cocos2d::Label* _lineA = nullptr;
    cocos2d::Label* _lineB = nullptr;
    // Line A as built: the event challenge's layout turns it into a smaller plain label.
    cocos2d::TTFConfig _lineAConfig;
    cocos2d::Label* _caption = nullptr;
    cocos2d::Label* _time = nullptr;
    cocos2d::Label* _heading = nullptr;
    cocos2d::Label* _coins = nullptr;
    cocos2d::Label* _bombs = nullptr;
    cocos2d::Sprite* _coinIcon = nullptr;
    cocos2d::Sprite* _bombIcon = nullptr;
    cocos2d::Sprite* _bigBomb = nullptr;
    cocos2d::Sprite* _picture = nullptr;
    cocos2d::Label* _playerName = nullptr;
    OnlineImageSprite* _eventIcon = nullptr;
    // Where the icon shown was asked from: a later event's icon replaces it.
    std::string _eventIconUrl;
    cocos2d::ParticleGalaxy* _galaxy = nullptr;
    cocos2d::Node* _rays = nullptr;
    cocos2d::Node* _progressBar = nullptr;
    CustomButton* _continue = nullptr;
    CustomButton* _share = nullptr;
};
