#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "2d/Layer.h"

namespace cocos2d {
class Label;
class Sprite;
}  // namespace cocos2d
class GameData;
class ImageCachingCompleteEvent;
class UserData;

// The bar along the top of every board overlay: the streak (or the timed mode's drawing number) on a
// blue strip, the other player's picture, two lines that say what the turn is about, and a seconds
// clock that only the timed mode's board shows. Texts and picture are chosen once, when the bar is
// made; only a picture download changes the picture afterwards.
class DrawingTitleBar : public cocos2d::Layer {
public:
    // The timed mode's current drawing.
    struct TimedDrawing {
        std::string artistName;
        uint64_t artistId = 0;
        int32_t number = 0;
    };
    // The running special event and its challenge.
    // Seams for tests, which script the timed mode. Start-up (GameboardBlitzquizController::PlugIntoBoards)
    // plugs the timed mode's manager; empty: timed mode 0, no timed drawing.
    struct Links {
        std::function<int()> challengeMode;
        std::function<TimedDrawing()> drawingInfo;
    };
    static Links& GetLinks();

    static DrawingTitleBar* create();
    ~DrawingTitleBar() override;

    bool init() override;
    void OnImageCachingCompleteEvent(ImageCachingCompleteEvent* event);

    void ShowTimer(bool show);
    // The clock runs on the frames' own time and keeps the part of a second it has counted across a
    // stop and a start, so a board paused often (every popup pauses it) loses no time.
    void StartTimer();
    // One whole second more on the clock.
    void UpdateTimer(float dt);
    void StopTimer();
    void ResetTimer() {
        timerSeconds = 0;
        timerFraction = 0;
    }
    int32_t GetTimerTime() const { return timerSeconds; }
    void SetTimerTime(int32_t seconds) {
        timerSeconds = seconds;
        timerFraction = 0;
    }

    cocos2d::Sprite* getAvatar() const { return avatar; }
    cocos2d::Node* getTimerNode() const { return timerNode; }
    cocos2d::Label* getTimerLabel() const { return timerLabel; }
    cocos2d::Label* getCountLabel() const { return countLabel; }
    cocos2d::Label* getFirstLine() const { return firstLine; }
    cocos2d::Label* getSecondLine() const { return secondLine; }
    bool isTimerShown() const { return timerShown; }
    bool isTimerRunning() const { return timerRunning; }
    // The social id whose picture the bar waits for; 0 when it waits for none.
    uint64_t getAwaitedPictureId() const { return awaitedPictureId; }

private:
    struct Texts {
        std::string first;
        std::string second;
        std::string count;
        UserData* user = nullptr;
        uint64_t userId = 0;
        cocos2d::Sprite* picture = nullptr;
    };

    static Texts textsForGame(GameData* game);
    static Texts textsForTimedMode();
    static Texts textsForEvent();
    void addStrips();
    void addPicture(const Texts& texts);
    uint64_t pictureSocialId(const Texts& texts) const;
    void addTextLines(const Texts& texts);
    void addTimer();
    // Adds the frame's time to the clock while it runs, a whole second at a time.
    void AdvanceTimer(float dt);
    void showPicture(cocos2d::Sprite* cached);

    cocos2d::Sprite* avatar = nullptr;
    cocos2d::Node* timerNode = nullptr;
    cocos2d::Sprite* timerBackground = nullptr;
    cocos2d::Sprite* timerIcon = nullptr;
    cocos2d::Label* timerLabel = nullptr;
    bool timerShown = false;
    bool timerRunning = false;
    int32_t timerSeconds = 0;
    // Time run since the clock's last whole second, in seconds (below 1).
    double timerFraction = 0;

    cocos2d::Sprite* yellowStrip = nullptr;
    cocos2d::Sprite* blueStrip = nullptr;
    cocos2d::Sprite* blueTip = nullptr;
    cocos2d::Label* countLabel = nullptr;
    cocos2d::Label* firstLine = nullptr;
    cocos2d::Label* secondLine = nullptr;
    float genericPictureHeight = 0;
    uint64_t awaitedPictureId = 0;
};
