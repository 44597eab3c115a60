#pragma once

#include "2d/Node.h"
#include "math/Vec2.h"

// Stand-in for the news tray until its content (campaigns, offers) is built: a plain panel with the
// calls the main screen makes and the calls it makes back into the main screen (only while one
// exists, and only when the tray hangs on it).
class NewsTrayContainer : public cocos2d::Node {
public:
    static constexpr float kWidth = 480;
    static constexpr float kHeight = 90;

    // Made on first use and retained for the process; the main screen only adds it as a child.
    static NewsTrayContainer* GetInstance();
    // Drops the process's tray (tests start each from a fresh one).
    static void releaseInstance();

    void setOpenPosition(const cocos2d::Vec2& position) { openPosition = position; }
    void setInitialPosition(const cocos2d::Vec2& position) { initialPosition = position; }
    const cocos2d::Vec2& getOpenPosition() const { return openPosition; }
    const cocos2d::Vec2& getInitialPosition() const { return initialPosition; }
    void updateContentIfNecessary() { ++contentUpdates; }
    void incrementShownCount() { ++shownCount; }
    void ResetShownCount() { shownCount = 0; }
    int getShownCount() const { return shownCount; }
    int getContentUpdates() const { return contentUpdates; }

    // The tray's own calls into the main screen.
    void OpenMyself(bool autoClose);
    void CloseMyself();

private:
    bool init() override;

    cocos2d::Vec2 openPosition;
    cocos2d::Vec2 initialPosition;
    int shownCount = 0;
    int contentUpdates = 0;
};
