#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gameserver {

class Storage;

// The weekly challenge the server offers in its post-login document, the same drawings every week: the
// week runs from Monday 00:00 UTC, its id counts the weeks since a fixed Monday.
struct Challenge {
    struct Drawing {
        std::string key;
        std::string username;
        long long userId = 0;
        int reward = 1;
        // The track the drawings host serves under the key (when no stored blob has it).
        std::string track;
    };
    struct Milestone {
        int drawingComp = 0;
        int rewardId = 0;
        int quantity = 0;
    };
    struct Ad {
        int every = 0;
        int rangeStart = 0;
        int rangeEnd = 0;
        int type = 1;
    };
    // The challenge's ids and period at a server time.
    struct Week {
        long long cid = 0;
        long long previousCid = 0;
        long long monthCid = 0;
        long long start = 0;
        long long end = 0;
    };

    static constexpr const char* kAllTimeId = "at_1";
    // The largest timer value a score report may carry: a day.
    static constexpr long long kMaxTimerSeconds = 86400;

    std::vector<Drawing> drawings;
    std::vector<Drawing> bonusDrawings;
    std::vector<Milestone> milestones;
    std::vector<Ad> ads;
    int minTurnCount = 0;
    int hintReveal = 50;
    // Home-menu updates that show the challenge as new.
    int newTagSessions = 0;
    bool timed = true;
    // The mode's news-tray settings ("news_tray" of "configs") as JSON object text; empty: none.
    std::string newsTray;

    static Week WeekAt(long long now);
    static Week WeekOf(long long cid);
    // The challenges whose claims and reports count at now: the week's, and the one just ended
    // (a client plays the challenge it was shown until it reloads; its calls may come days later).
    static bool IsHonoured(long long cid, long long now);
    // Whether the player reported a score or claimed a milestone of the challenge; noted in the file.
    static bool WasPlayed(Storage& storage, long long user, long long cid);
    static void NotePlayed(Storage& storage, long long user, long long cid, long long now);
    // The "weeklychallenge" section: the challenge of the week at now, or the mode switched off without one.
    static std::string Section(const std::optional<Challenge>& challenge, long long now);
    // The post-login document with its "weeklychallenge" section replaced.
    static std::string IntoPostLogin(const std::string& document, const std::string& section);
    // The milestone an id of an honoured challenge names (its challenge id in cid), or none.
    const Milestone* MilestoneById(const std::string& id, long long now, long long& cid) const;
    const Drawing* DrawingByKey(const std::string& key) const;
    int LargestReward() const;
    // Reads "challenge.json" of a folder (the shape of the section's drawings, bonus drawings, milestones
    // and ads) with each drawing's track from the file named by its "track"; nothing when it cannot.
    static std::optional<Challenge> Load(const std::string& folder, std::string& error);
};

}  // namespace gameserver
