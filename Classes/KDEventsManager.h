#pragma once

#include <rapidjson/document.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "BlitzquizConstants.h"
#include "KDEventChallengeItem.h"
#include "game/model/WordListItem.h"

class KDQuestEventsData;

// The special event's name and icon.
struct KDEventNameLogo {
    std::string filename;
    std::string name;
    std::map<std::string, std::string> namesByLocale;
};

// The special event: its definition from the events document, when it becomes available to the player,
// the challenge drawings it hands to the timed mode, the progress it counts and the part rewards it
// pays. The player's progress lives in his feature blob's "Events" record, fetched anew at every use so
// that no pointer outlives a reload or a logout. Main thread only.
class KDEventsManager {
public:
    static constexpr const char* kWords = "Words";
    static constexpr const char* kChallenges = "Challenges";

    static int _KDEventID;
    static std::list<KDEventChallengeItem> _KDEventChallengeItems;
    static std::vector<ChallengeAd> _kdEventsAds;
    static KDEventNameLogo _KDEventsRunningEvent;
    static int _WordsCompletion;
    // Bombs for the "Words" part, then for the "Challenges" part.
    static int _kdEventReward[2];
    static KDEventChallengeItem _KDEventsRunningChallenge;
    static std::map<int, KDEventChallengeItem_Drawing> _KDEventsRunningChallengeDrawingsMap;
    static int _KDEventsRunningChallengeDrawingIndex;
    // The word id of the event word being drawn; -1 when none.
    static int _KDEvent_Drawing_ID;

    static void ParseKDEventsJson(const rapidjson::Value& value);
    static KDQuestEventsData* GetKDQuestEventsData();

    static void EnableEventIfRequirementsMet();
    static bool IsEventGuessRequirementMet();
    static void EnableEvents();
    static bool IsEventsEnabled();

    static std::list<KDEventChallengeItem> GetChallengeItems() { return _KDEventChallengeItems; }
    static KDEventNameLogo GetNameAndLogo() { return _KDEventsRunningEvent; }
    // Where the event's icon is fetched from (and cached by); empty without an icon.
    static std::string GetEventIconURL();
    static std::string GetChallengeNameForId(int id);
    static std::string GetQuestEndTimeString();
    static bool IsChallengUnlocked(int id);
    static bool IsChallengCompleted(int id);
    static int GetCompletedGuessCountForChallenge(int id);
    static bool IsEventTypeCompleted(const std::string& type);
    static int GetRewardForDrawings() { return _kdEventReward[0]; }
    static int GetRewardForChallenges() { return _kdEventReward[1]; }
    static int GetWordsDrawnCount();
    static int GetExperimentalSurfacePosition(const std::string& where);

    static std::vector<WordListItem> GetEventWordsToDraw();
    static std::vector<WordListItem> RefreshWordsForNextSurfacing();
    static void AddWordDrawn(int wordId);
    // After the sent-drawing popup: closes the event drawing and answers the "Words" part's bombs when
    // that drawing completed the part; 0 otherwise (a part pays once).
    static int TakeWordsReward();
    // Pays those bombs and fills the timed mode's results with them (result kind 4).
    static void PayWordsReward(int bombs);

    // Makes the challenge the one being played, at its first unguessed drawing; the caller then
    // starts that drawing with LoadNextDrawing (one read of it, one state change).
    static void SetRunningChallenge(const KDEventChallengeItem& item);
    // A running drawing that is missing or has no key is a failed load, as an unreadable one is.
    static void LoadNextDrawing();
    static void LoadDrawingWithKey(const char* key, bool prefetch);
    // The timed mode's view of the running challenge: a drawing's key (empty when there is none of
    // that number), the coins of the drawing being played, and whether this drawing is still unpaid.
    static std::string GetRunningDrawingKey(int number);
    static int GetRunningDrawingCoins();
    static bool IsRunningDrawingUnpaid();
    static void IncrementProgressForEventChallenge(int, int challengeId, int coins);

    // Tests and logout of the process: no event, nothing running.
    static void Reset();

private:
    static void ParseChallenges(const rapidjson::Value& challenges);
    static void ParseEvent(const rapidjson::Value& event);
    static void ParseRewards(const rapidjson::Value& rewards);
    static std::vector<WordListItem> EventWords(bool refresh);
};
