#pragma once

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The start screen's progress block: an optional header (the time to the next challenge, or the bonus
// drawings unlocked) over the drawings guessed and the coins earned, for the weekly or the bonus
// drawings. Rows grow downwards from the origin; the content size is theirs. Rows do not react.
class BlitzquizProgressMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static BlitzquizProgressMenu* create();
    ~BlitzquizProgressMenu() override;

    // Rebuilds the rows from the manager's status and the player's metrics.
    void PopulateData();
    void OnClickHandler(int, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) override {}

    MenuPopup* getPopup() const { return m_popup; }
    const std::string& getHeaderTitle() const { return m_headerTitle; }
    const std::string& getDrawingsText() const { return m_drawingsText; }
    const std::string& getCoinsText() const { return m_coinsText; }

private:
    void addHeader(int status);
    void addRows(bool bonus, bool withHeader);

    MenuPopup* m_popup = nullptr;
    std::string m_headerTitle;
    std::string m_drawingsText;
    std::string m_coinsText;
};
