#pragma once

#include <string>
#include <utility>
#include <vector>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

namespace cocos2d {
class Label;
class Sprite;
}  // namespace cocos2d

class BlitzquizConfigUpdateEvent;
class ChallengeRankFetched;
class LogoutEvent;
class MenuPopup;
class ProgressBarV2;
class TrophyIcon;

// The timed mode's entry on the challenge hub: an orange header with the challenge's title over one
// yellow row with the trophy and rank, the row text, the count-down and the progress bar; while the
// player still lacks turns, only a row saying how many. Rows grow downwards from the layer's origin.
// Its content size is the rows' size (zero when nothing is shown). Everything shown is read from the manager
// and the player's stored metrics at each update.
class BlitzquizMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static BlitzquizMenu* create();
    ~BlitzquizMenu() override;
    bool init() override;

    void Refresh();
    void ConfigUpdated(BlitzquizConfigUpdateEvent* event);
    void OnChallengeRankFetched(ChallengeRankFetched* event);
    void LoggedOut(LogoutEvent* event);
    // The player's rank in the current challenge; empty when unknown.
    static std::string GetRank();
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int getRowTag() const { return m_rowTag; }
    bool isLocked() const { return m_locked; }
    bool hasHeader() const { return m_headerShown; }
    cocos2d::Label* getHeaderMessage() const { return m_headerMessage; }
    cocos2d::Label* getRowText() const { return m_rowText; }
    cocos2d::Label* getUnlockText() const { return m_unlockText; }
    cocos2d::Sprite* getTimerIcon() const { return m_timerIcon; }
    cocos2d::Sprite* getNewTag() const { return m_newTag; }
    TrophyIcon* getTrophy() const { return m_locked ? m_unlockTrophy : m_challengeTrophy; }
    ProgressBarV2* getProgressBar() const { return m_progressBar; }
    MenuPopup* getPopup() const { return m_popup; }

private:
    BlitzquizMenu() = default;
    bool buildElements();
    void placeElements();
    void updateLocked(int turns, const std::string& name);
    void rebuildUnlocked(const std::string& name);
    void UpdateMenu();
    void CreateProgressbar(int current, int maximum, const std::vector<int>& milestones,
                           const cocos2d::Color4B& colour);
    void CreateChallengeMenu();
    void CreateChallengeUnlockMenu();
    void DestroyPopupObjectAndCleanup();
    void CreateHeader(const std::string& title);
    void InitMenu(bool unlock);
    void finishPopup();
    void placeHeaderMessage(bool bonus);
    float textLeft() const;
    static std::pair<float, float> drawnSpan(const cocos2d::Node* bar);
    static void fireMenuUpdate();

    MenuPopup* m_popup = nullptr;
    cocos2d::Node* m_challengeContent = nullptr;
    cocos2d::Node* m_unlockContent = nullptr;
    TrophyIcon* m_challengeTrophy = nullptr;
    TrophyIcon* m_unlockTrophy = nullptr;
    cocos2d::Sprite* m_newTag = nullptr;
    cocos2d::Label* m_newText = nullptr;
    cocos2d::Sprite* m_timerIcon = nullptr;
    cocos2d::Label* m_headerMessage = nullptr;
    cocos2d::Label* m_rowText = nullptr;
    cocos2d::Label* m_unlockTitle = nullptr;
    cocos2d::Label* m_unlockText = nullptr;
    ProgressBarV2* m_progressBar = nullptr;
    float m_width = 0;
    float m_rowHeight = 0;
    int m_rowTag = -1;
    int m_challengeEndTime = 0;
    int m_nextStartTime = 0;
    bool m_rebuild = true;
    bool m_locked = false;
    bool m_headerShown = false;
    bool m_registered = false;
};
