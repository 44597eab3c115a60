#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BlitzquizConstants.h"
#include "YondelServerOp.h"
#include "base/Ref.h"

class LogoutEvent;
class ServerBlob;

// One row of a timed-mode leaderboard.
struct LeaderBoardData {
    uint64_t memberId = 0;
    int score = 0;
    // Seconds carried in the fraction of the score.
    int time = 0;
    int position = 0;
    int rank = 0;
    bool hasScore = false;
    uint64_t socialId = 0;
    std::string userName;
};

// The friend just overtaken on the current drawing's timer board.
struct ChallengeUserDetails {
    uint64_t userId = 0;
    uint64_t socialId = 0;
    std::string displayName;
    int time = 0;
    std::string picture;
};

// The timed guessing mode: its configuration from the post-login document, the run through the weekly,
// bonus and event drawings (each drawing's track fetched, the next ahead), progress and rewards kept in
// the user record and on the server, the friends' leaderboards, hints, nudges and posts.
//
// Everything here runs on the main thread. The two kinds of worker job (finding the next drawing's key,
// naming the current drawing's timer board) get a copy made on the main thread, compute, and post their
// result back; requests, the drawing slot, the board cache, the player ids and the count are changed on
// the main thread only. A run start, ClearNextDrawingBlob and OnLogOut begin a new generation: replies
// and job results of an older one change nothing.
class BlitzquizManager : public cocos2d::Ref, public IRequestCallBack {
public:
    enum Mode : int { ModeNone = 0, ModeWeekly = 1, ModeEvent = 2, ModeBonus = 3 };
    enum LeaderboardMode : int { LeaderboardNormal = 0, LeaderboardTimer = 1 };
    // The leaderboard periods.
    enum NormalLeaderBoardType : int { ThisWeek = 0, LastWeek = 1, ThisMonth = 2, AllTime = 3 };

    // Runs work off the main thread, then done on the main thread.
    using WorkerRunner = std::function<void(std::function<void()> work, std::function<void()> done)>;

    // Seams for tests, which read the pushes off instead of sending them. Start-up (PlugIntoGame) plugs
    // the push manager's senders; a slot left empty sends nothing.
    struct Links {
        // Pushes to other players (texts composed by the push sender).
        std::function<void(uint64_t userId)> sendChallengeNotification;
        std::function<void(const std::vector<uint64_t>& userIds)> sendChallengeNotificationToAll;
        std::function<void(const std::vector<uint64_t>& userIds, const std::vector<uint64_t>& socialIds)>
            sendChallengeStartedNotification;
    };

    static BlitzquizManager* GetInstance();
    static Links& GetLinks();
    // Start-up: the results record gets its factory.
    static void PlugIntoGame();

    // An empty runner restores the engine's task pool.
    void SetWorkerRunner(WorkerRunner runner);
    // Calls of the manager's own state made off the main thread (there should be none).
    int GetOffThreadTouches() const { return m_offThreadTouches; }

    // --- Configuration ---
    void ParseConfigJson(const rapidjson::Value& section);
    static std::optional<ChallengeAd> ParseAdJson(const rapidjson::Value& ad);
    static std::optional<ChallengeDrawing> ParseDrawingJson(const rapidjson::Value& drawing);
    static bool SetDrawingMode(ChallengeDrawing& drawing, const rapidjson::Value& json);
    static std::string GetMilestoneId(int cid, int drawingNumber);
    // A whole challenge entry, or nothing when a required field is missing or malformed.
    static std::unique_ptr<BlitzquizConstants> ParseChallengeJson(const rapidjson::Value& entry);

    bool IsChallengeAvailable() const;
    BlitzquizConstants* GetCurrentChallenge() const { return m_challenge.get(); }
    int GetCurrentChallengeId() const;
    int GetCurrentChallengeTotalDrawings(int fallback) const;
    int GetNextChallengeStartTime() const { return m_nextChallengeStart; }
    bool IsNextChallengeAvailable() const;
    bool IsModeEnabled() const { return m_enabled; }
    int GetHintReveal() const { return m_hintReveal; }
    const std::string& GetAllTimeId() const { return m_allTimeId; }
    const ChallengeEntryRestriction& GetChallengeEntryRestriction() const { return m_entryRestriction; }
    ChallengeNewsTray GetChallengeNewsTray() const { return m_newsTray; }
    int GetNewTagSessions() const { return m_newTagSessions; }
    int GetMinTurnCount() const { return m_minTurnCount; }
    const std::vector<ChallengeAd>& GetWeeklyAds() const { return m_weeklyAds; }
    const std::vector<ChallengeAd>& GetBonusAds() const { return m_bonusAds; }
    void OnLogOut();
    void OnLogOutEvent(LogoutEvent* event);

    // --- Challenge flow ---
    int GetChallengeMode() const { return m_mode; }
    const char* GetCounterName() const;
    int GetNextDrawingIndex();
    bool IsCurrentChallengeCompleted();
    bool IsCurrentBonusChallengeCompleted();
    bool IsCurrentBonusChallengeStarted();
    int GetCurrentChallengeStatus();
    bool IsEntryRequirementsFailed();
    bool IsTimerEnabled() const;
    void SetAndLoadBlitzquizMode();
    void ShowNextDrawing();
    void ShowRewardPanelOrAdAndNextDrawing();
    void ShowAdAndNextDrawing();
    int GetAdTypeToShow(int drawingNumber) const;
    static int AdTypeFor(const std::vector<ChallengeAd>& rules, int drawingNumber);
    ChallengeDrawing GetDrawingInfo() const { return m_currentDrawing; }
    int GetCurrentDrawingNumber() const { return m_currentDrawingNumber; }
    int GetCurrentChallengeCoinReward() const { return m_currentDrawing.reward; }
    void SetGuessingWord(const std::string& word);
    const std::string& GetGuessingWord() const { return m_guessingWord; }
    void SetTimeTakenForGuess(unsigned seconds) { m_timeTaken = seconds; }
    unsigned GetTimeTakenForGuess() const { return m_timeTaken; }
    // The track of the drawing shown now; null while it is not there (the slot may hold another).
    const ServerBlob* GetNextDrawingBlob() const;
    void ClearNextDrawingBlob();
    // An event drawing: mode 2, its track requested (ahead or to show now), state 12.
    void LoadDrawingWithKey(const std::string& key, bool ahead);

    void Callback(YondelServerOp* op, const void* context) override;

    // --- Leaderboards ---
    std::string GetCurrentChallengeLeaderboardId() const;
    std::string GetPreviousChallengeLeaderboardId() const;
    std::string GetMonthlyChallengeLeaderboardId() const;
    std::string GetAllTimeChallengeLeaderboardId() const { return m_allTimeId; }
    std::string GetCurrentTimerChallengeLeaderboardId() const;
    // The board of a period; empty for another value.
    std::string PeriodLeaderboardId(int period) const;
    void LeaderboardOptionSelected(int period, bool showSpinner);
    void CheckAndLoadLeaderBoardData(const std::string& id, int mode, bool showSpinner);
    const std::vector<LeaderBoardData>* GetLeaderBoardData(const std::string& id) const;
    // Hides the spinner of a board request still out (the screen that asked has gone).
    void ReleaseLeaderboardSpinner();
    void PopulatePlayerIds();
    const std::vector<unsigned char>& GetPlayerIds() const { return m_playerIds; }
    void ClearTimerLeaderboardData();
    void ClearNonTimerLeaderboardData();
    void ClearAllLeaderboardData();
    int GetChallengePlayerCount();
    std::unique_ptr<ChallengeUserDetails> GetNextRankUserInfo();
    const ChallengeUserDetails* SetAndGetUserChallengeDetails();
    void ClearUserChallengeDetails() { m_nextRank.reset(); }
    bool IsTimerEnabledForLeaderboard() const;
    static int GetVersion() { return 2; }
    // The friend overtaken: among the rows of others with a score, the smallest score above the time taken.
    static const LeaderBoardData* ChooseOvertaken(const std::vector<LeaderBoardData>& rows, uint64_t self,
                                                  unsigned timeTaken);
    // The player count of a reply: its "count" when an integer that fits, else 0.
    static int PlayerCountOf(const rapidjson::Value& reply);
    // The rows of a reply's array; elements without a usable member, score or rank are skipped.
    static std::vector<LeaderBoardData> PopulateLeaderBoardData(const rapidjson::Value& rows,
                                                                double maxFraction,
                                                                const std::string& nameKey,
                                                                const std::string& socialKey);

    // --- Hints, nudges, news tray, posts ---
    bool CanSendHintLN() const;
    std::string GenerateHint() const;
    void ScheduleLNForHint();
    void SendChallengeStartedNotification();
    bool canNudgePlayer(uint64_t userId);
    void NudgePlayer(uint64_t userId, uint64_t secondId = 0);
    void NudgeAll(const std::vector<uint64_t>& userIds);
    int HomeTileEnabled() const;
    bool CanShowNewTag();
    bool CanShowChallengeNewsTray();
    void UpdateNewsTrayOpenCount();
    std::string GetNewsTrayCmd() const;
    void PostOvertakenFriend();
    void PostMilestoneReward(int quantity);
    void PostChallengeComplete();
    void StartFacebookShare(float);
    void WallToWallPostCompleted(const std::string& result);
    int GetShareKind() const { return m_shareKind; }

    // --- Progress and rewards ---
    void SaveCorrectChallengeStatus();
    void SaveContinueChallengeStatus();
    int GetTotalTimeTakenForChallenge();
    void GrantMilestoneReward();
    int GuessesPendingForNextMilestone() const;

    // Tests: the state of a new process (settings, challenge, run, caches, runner).
    void ResetForTests();
    // Tests and benchmarks: rows in the cache as a reply would leave them.
    void SetLeaderBoardDataForTests(const std::string& id, std::vector<LeaderBoardData> rows) {
        m_boards[id] = std::move(rows);
    }

private:
    // A request's context: its generation and kind.
    enum RequestKind : uintptr_t {
        KindShown = 0,
        KindAhead = 1,
        KindBoard = 2,
        KindCount = 3,
        KindClaim = 4,
        KindReport = 5
    };
    // What begins a new generation of each kind of request: a run start, the slot cleared or a logout for
    // the drawings; the boards cleared or a logout for board and count reads; a logout for claims and
    // score reports, which outlive a run.
    enum Family : size_t { RunFamily = 0, BoardFamily = 1, SessionFamily = 2 };
    static Family FamilyOf(RequestKind kind);

    BlitzquizManager();
    bool OnMainThread();
    const void* Context(RequestKind kind) const;
    bool IsCurrent(const void* context, RequestKind& kind) const;
    void NewGeneration(Family family);
    void RunWorker(std::function<void()> work, std::function<void()> done);
    int Metric(const char* name);
    void SetMetric(const char* name, int value);
    void SaveUser();
    void TrackCount(const char* phylum, const char* klass = nullptr, const char* family = nullptr,
                    const char* genus = nullptr, int value = 0);

    void ParseConfigs(const rapidjson::Value& configs);
    void FireConfigUpdate(float);
    void FinishList(int state);
    void MoveToGuessingPanel();
    void RequestShownDrawing();
    void StartPrefetch();
    void StartTimerBoardLoad();
    void OnDrawingReply(YondelServerOp* op, RequestKind kind);
    void OnDrawingFailed();
    void OnBoardReply(YondelServerOp* op);
    void OnCountReply(YondelServerOp* op);
    void OnClaimReply(YondelServerOp* op);
    void TrackMilestoneGoods(const rapidjson::Value& item, int granted);
    void OnReportReply(YondelServerOp* op);
    std::string CurrentDrawingKey() const;
    void ShowResults(int bombs, int coins, int kind, bool animate);
    void ReportScore(int drawingNumber);
    void StartPost(int kind, const std::function<void()>& again, const std::function<void()>& count);

    // Settings of the configuration document.
    bool m_enabled = true;
    int m_nextChallengeStart = 0;
    std::string m_allTimeId;
    int m_hintReveal = 0;
    ChallengeEntryRestriction m_entryRestriction;
    ChallengeNewsTray m_newsTray;
    int m_newTagSessions = 0;
    int m_minTurnCount = 0;
    std::vector<ChallengeAd> m_weeklyAds;
    std::vector<ChallengeAd> m_bonusAds;
    std::unique_ptr<BlitzquizConstants> m_challenge;

    // The run.
    int m_mode = ModeNone;
    int m_currentDrawingNumber = 1;
    ChallengeDrawing m_currentDrawing;
    unsigned m_timeTaken = 0;
    std::string m_guessingWord;
    std::unique_ptr<ServerBlob> m_nextBlob;
    int m_lastDownloadedNumber = 1;
    uintptr_t m_generations[3] = {1, 1, 1};

    // The leaderboards.
    std::map<std::string, std::vector<LeaderBoardData>> m_boards;
    std::vector<unsigned char> m_playerIds;
    int m_playerCount = 0;
    bool m_boardSpinnerShown = false;
    std::unique_ptr<ChallengeUserDetails> m_nextRank;

    int m_shareKind = 0;

    WorkerRunner m_runner;
    std::thread::id m_mainThread;
    int m_offThreadTouches = 0;
};
