#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

namespace cocos2d {
class Sprite;
}  // namespace cocos2d

class MenuPopup;
struct LeaderBoardData;

// The timed mode's friends' leaderboard for one board: a blue header (title, period, a calendar icon that
// opens the period choice, a nudge-all icon) over one row per player, first the player and the friends
// with a score in board order with medals on the first three, then the friends without a score, who can
// be nudged. A tap on a friend's row offers a new game with that friend. Built once from the board as it
// is when made; a new board or period gives a new menu. Rows grow downwards from the origin.
class BlitzquizLeaderBoardMenu : public cocos2d::Layer, public IMenuCallback {
public:
    // The child tag of the list's node, and the name the create-game question hangs on the scene under.
    static constexpr int kListTag = 1;
    static constexpr const char* kCreateGameName = "createLeaderboardGame";

    static BlitzquizLeaderBoardMenu* create(std::string boardId);
    ~BlitzquizLeaderBoardMenu() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void SendNudgeToAll();
    // The create-game question's answer: the friend's social id for yes, null for no. Needs no menu:
    // the question may outlive the menu that asked it.
    static void onCreateGamePopupChoice(void* choice);

    const std::string& getBoardId() const { return m_boardId; }
    MenuPopup* getList() const { return m_list; }
    int getHeaderTag() const { return m_headerTag; }
    int getRowCount() const { return m_rowCount; }
    // The player's own row; -1 when the board does not list the player.
    int getLocalRowTag() const { return m_localRowTag; }
    // The row of a friend; -1 when there is none.
    int getRowTag(uint64_t player) const;
    const std::vector<uint64_t>& getNudgeList() const { return m_nudgeList; }
    const std::map<int, std::string>& getRowNames() const { return m_rowNames; }

private:
    explicit BlitzquizLeaderBoardMenu(std::string boardId);
    bool init() override;
    bool addHeader();
    void addRows(const std::vector<LeaderBoardData>& board);
    void addLocalRow(const LeaderBoardData& entry, int number, int rows);
    void addScoredRow(const LeaderBoardData& entry, int number, int rows);
    void addUnscoredRow(const LeaderBoardData& entry, int number, int rows);
    void afterRow(int tag, const LeaderBoardData& entry, const std::string& name, int number, int rows);
    void storeRank(int rank);
    void openPeriodChoice();
    void nudge(int tag, uint64_t player);
    void offerGame(int tag, uint64_t player);

    std::string m_boardId;
    MenuPopup* m_list = nullptr;
    int m_headerTag = -1;
    std::vector<uint64_t> m_nudgeList;
    std::map<int, uint64_t> m_rowPlayers;
    std::map<int, std::string> m_rowNames;
    // The rows that offered a nudge button when built: their button area answers as a nudge.
    std::unordered_set<int> m_nudgeRows;
    int m_rowCount = 1;
    int m_localRowTag = -1;
};
