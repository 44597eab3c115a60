#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "game/model/AbstractModel.h"
#include "game/model/RecordJson.h"
#include "game/model/StarterPackState.h"

class ServerBlob;

// A player's record, the local player's and every opponent's: identity and social names, play
// counters, the rating-prompt schedule, tutorial, badge and timed-mode progress, ad times, word lists
// and account flags. Stored as the user's "user" blob, a compact JSON text with a fixed member order.
class UserData : public AbstractModel {
public:
    using MetricMap = std::map<std::string, int>;

    // Seams for tests, which keep a record away from the registry and the social client. Start-up
    // (AppDelegate::PlugServices, LoginManager::PlugIntoServerCalls) plugs the registry's saver and the
    // string table; without them a save is skipped and a default name shows its text key.
    struct Links {
        // Stores the local player's record (the user registry's saver).
        std::function<void()> saveLocalUser;
        // The localised text of a key.
        std::function<std::string(const char*)> localisedText;
        // False without a login, else the player's names and id text. Default: the game's social client.
        std::function<bool(std::string& firstName, std::string& lastName, std::string& id)> socialUser =
            SocialClientUser;
    };
    static Links& GetLinks();
    // The social client's login and profile, as socialUser reads them.
    static bool SocialClientUser(std::string& firstName, std::string& lastName, std::string& id);

    static UserData* create() { return new UserData(); }

    bool ReadFromBlob(const ServerBlob* blob);
    // False, the record unchanged, when the text is no JSON object or holds a number a field cannot hold.
    bool processJSON(const char* json);
    void WriteToBlob(ServerBlob* blob) const;
    std::string ToJson() const;

    bool ShouldShowRatingPrompt() const;
    void SetRatingPromptReminder();
    void SetRatingPromptDismissed();
    void SetTurnCounter(unsigned n);
    void IncrementTurnCounter();
    // The social network's name ("Ann L.") and id of the logged-in player; none without a login.
    void UpdateFacebookDetails();
    int GetGuessCounter() const { return m_guessCounter; }
    void SetGuessCounter(unsigned n);
    void IncrementGuessCounter() { SetGuessCounter(static_cast<unsigned>(m_guessCounter) + 1); }
    bool HasSeenTutorialPopup(unsigned bits) const { return (m_tutorialSeenMask & bits) != 0; }
    void SetTutorialPopupSeen(unsigned bits);
    bool CanNudgeForChallenge(int id, const char* friendId) const;
    void NudgedForChallenge(int id, const char* friendId);
    bool HasBlitzquizId(int id) const { return m_weeklyChallenges.count(id) > 0; }
    // A copy of the challenge's metrics; a missing one starts with the five metrics at 0, old
    // challenges and nudges are pruned and the start is announced.
    MetricMap GetOrCreateBlitzquizData(int id);
    // A copy of the metrics; an empty entry is made for a missing challenge.
    MetricMap GetBlitzquizData(int id) { return m_weeklyChallenges[id]; }
    void PruneBlitzquizData();
    void PruneChallengeNudge();
    void SetBlitzquizMetric(int id, const char* name, int value);
    int GetBlitzquizMetric(int id, const char* name, int fallback);
    std::string GetDisplayUserName() const;
    void SetSupportedWordList(const char* name);
    bool IsWordListSupported(const char* name) const { return m_supportedWordLists.count(name) > 0; }
    bool IsUserBanned();
    void updateInsterstitialVideoSeen();
    void UpdatePrestitialSeen();
    void SetPrestitialSeenCount(int count);
    // Badge progress for a drawn word: the word's bit in the first badge that holds it, and the
    // badge's complete bit once all its words are drawn.
    void RecordWordDrawn(const char* word);
    uint8_t GetBadgeMask(int badgeId) const;
    const std::map<int, uint8_t>& GetBadges() const { return m_badges; }
    long long GetLastPaidTime() const { return m_lastPaidTime; }
    void SetLastPaidTimeStamp(long long t) { m_lastPaidTime = t; }
    // A store purchase went through: the player paid now; the record is saved and the sale told.
    void UpdatePurchase(const char* storeProductId);

    uint64_t GetUserID() const { return m_userId; }
    void SetUserID(uint64_t id) { m_userId = id; }
    long long GetRevision() const { return m_revision; }
    void SetRevision(long long revision) { m_revision = revision; }
    const std::string& GetUserName() const { return m_userName; }
    void SetUserName(std::string name) { m_userName = std::move(name); }
    const std::string& GetFacebookName() const { return m_facebookName; }
    const std::string& GetSinaName() const { return m_sinaName; }
    const std::string& GetPictureAddress() const { return m_pictureAddress; }
    unsigned GetTurnCounter() const { return m_turnCounter; }
    int GetNextRatingPromptTurn() const { return m_nextRatingPromptTurn; }
    int GetCountRatingPromptSurfaced() const { return m_countRatingPromptSurfaced; }
    int GetLastPrestitialSeenCount() const { return m_lastPrestitialSeenCount; }
    int GetLastPrestitialSeen() const { return m_lastPrestitialSeen; }
    int GetLastInterstitialVideoSeen() const { return m_lastInterstitialVideoSeen; }
    int GetInterstitialTurnsCount() const { return m_interstitialTurnsCount; }
    void SetInterstitialTurnsCount(int count) { m_interstitialTurnsCount = count; }
    int GetLastW2EVideoSeen() const { return m_lastW2EVideoSeen; }
    void SetLastW2EVideoSeen(int t) { m_lastW2EVideoSeen = t; }
    int GetLastLoginTime() const { return m_lastLoginTime; }
    void SetLastLoginTime(int t) { m_lastLoginTime = t; }
    const std::string& GetLocale() const { return m_locale; }
    bool GetOptedOutOfVirus() const { return m_optedOutOfVirus; }
    void SetOptedOutOfVirus(bool optedOut) { m_optedOutOfVirus = optedOut; }
    void SetLocale(std::string locale) { m_locale = std::move(locale); }
    uint64_t GetFacebookID() const { return m_facebookId; }
    void SetFacebookID(uint64_t id) { m_facebookId = id; }
    bool GetInRandomMatchQueue() const { return m_inRandomMatchQueue; }
    void SetInRandomMatchQueue(bool on) { m_inRandomMatchQueue = on; }
    // Set while the opponent's data has not arrived; the turn notifications wait for it.
    bool scheduleTurnNotificationsOnLoad = false;
    bool quickMatchInProgress = false;
    // The starter-pack offer's state: only the local player who has not paid has one.
    StarterPackState* GetStarterPackState() const { return m_starterPack.get(); }

    // The sprite frame shown as the player's picture; empty for none.
    const std::string& GetAvatarFrameName() const { return m_avatarFrameName; }
    void SetAvatarFrameName(std::string name) { m_avatarFrameName = std::move(name); }

private:
    struct Ban {
        int days = 0;
        int startTime = 0;
        std::string reason;
    };

    static bool Fits(const rapidjson::Value& v);
    void Save();
    void CheckRatingPromptVersion();
    void ReadIdentity(const rapidjson::Value& v);
    void ReadCounters(const rapidjson::Value& v);
    void ReadCollections(const rapidjson::Value& v);
    void ReadAccountFlags(const rapidjson::Value& v);
    void ReadStarterPack(const rapidjson::Value& v);
    void WriteIdentity(RecordJson::Writer& w) const;
    void WriteCounters(RecordJson::Writer& w) const;
    void WriteCollections(RecordJson::Writer& w) const;
    void WriteAccountFlags(RecordJson::Writer& w) const;

    long long m_revision = 0;
    std::unique_ptr<StarterPackState> m_starterPack;
    uint64_t m_userId = 0;
    std::string m_userName;
    bool m_inRandomMatchQueue = false;
    uint64_t m_facebookId = 0;
    std::string m_facebookName;
    uint64_t m_sinaId = 0;
    std::string m_sinaName;
    std::string m_sinaImageUrl;
    std::string m_pictureAddress;
    int m_lastLoginTime = 0;
    unsigned m_turnCounter = 0;
    int m_nextRatingPromptTurn = 0;
    int m_guessCounter = 0;
    int m_nextRatingPromptGuess = 0;
    int m_countRatingPromptSurfaced = 0;
    unsigned m_tutorialSeenMask = 0;
    std::string m_locale;
    int m_lastW2EVideoSeen = 0;
    int m_lastGameVideoSeen = 0;
    int m_lastInterstitialVideoSeen = 0;
    int m_interstitialTurnsCount = 0;
    int m_lastPrestitialSeen = 0;
    int m_lastPrestitialSeenCount = 1;
    std::set<std::string> m_supportedWordLists;
    bool m_followOfficialSinaWeibo = false;
    int m_cancelFollowOfficialSinaWeiboCount = 0;
    std::map<int, uint8_t> m_badges;
    std::map<int, MetricMap> m_weeklyChallenges;
    std::map<int, MetricMap> m_challengeNudges;
    long long m_lastPaidTime = -1;
    bool m_betaSignUpShown = false;
    int m_betaSignUpSubmittedTime = 0;
    bool m_betaSignUpEmailNotif = false;
    std::string m_betaSignUpEmailId;
    Ban m_ban;
    bool m_optedOutOfVirus = false;
    std::string m_avatarFrameName;
};
