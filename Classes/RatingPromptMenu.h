#pragma once

#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// The game's own card asking for a store rating, over a dimmed screen: rate (the edition's review page,
// no more prompts) or be reminded later (as closing does). It changes only the local player's prompt
// counters; each showing is a new card and takes one answer.
class RatingPromptMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static constexpr const char* kPopupName = "popup";

    // A new card each call; none is shared.
    static RatingPromptMenu* GetInstance();
    static RatingPromptMenu* create();
    // Whether a rating card hangs on the running scene.
    static bool IsShownOnRunningScene();
    ~RatingPromptMenu() override;

    bool init() override;
    virtual bool IsVisible();
    virtual void SetVisible(bool visible);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int getRateTag() const { return rateTag; }
    int getRemindTag() const { return remindTag; }
    int getHeaderTag() const { return headerTag; }

private:
    RatingPromptMenu() = default;
    void close();

    std::unique_ptr<Popup> popup;
    int rateTag = -1;
    int remindTag = -1;
    int headerTag = -1;
    bool answered = false;
};
