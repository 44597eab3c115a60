/*
 * Loads a challenge from a folder, works out which week it stands for at a given time, and writes
 * it as JSON for the post-login document. The loaded content does not depend on the clock: ids and
 * dates are computed from the server time at each call, so the same drawings and milestones serve
 * every week. Load fills the lists, Section writes them with the current week, and IntoPostLogin
 * puts that text into the document. Claims are matched against the current and the previous week,
 * while the record of who played is kept in the storage's tallies, by user and challenge id.
 */
#include "Challenge.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

// The tally under which played challenges are recorded. Reading and noting must use the same name,
// or a noted challenge would look unplayed.
const char kPlayedTally[] = "challenge_played";

// Monday 5 January 1970, 00:00 UTC.
constexpr long long kChallengeFirstMonday = 4 * 86400;
// Unix time has no leap seconds, so each UTC week is exactly 604800 seconds and plain division
// finds it.
constexpr long long kChallengeWeek = 7 * 86400;

using ChallengeWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Writes one list of drawings as an array under the given name. The track is left out, so the
// client gets only the key to ask for it by.
void ChallengeWriteDrawings(ChallengeWriter& w, const char* name,
                            const std::vector<Challenge::Drawing>& drawings) {
    w.Key(name);
    w.StartArray();
    for (const Challenge::Drawing& d : drawings) {
        w.StartObject();
        w.Key("key");
        w.String(d.key.c_str());
        w.Key("user_id");
        w.Uint64(static_cast<uint64_t>(d.userId));
        w.Key("reward");
        w.Int(d.reward);
        w.Key("username");
        w.String(d.username.c_str());
        w.EndObject();
    }
    w.EndArray();
}

void ChallengeWriteAds(ChallengeWriter& w, const std::vector<Challenge::Ad>& ads) {
    w.Key("ads");
    w.StartArray();
    for (const Challenge::Ad& ad : ads) {
        w.StartObject();
        w.Key("every");
        w.Int(ad.every);
        w.Key("range");
        // The two bounds go out as one array, the same shape Load reads back from "range".
        w.StartArray();
        w.Int(ad.rangeStart);
        w.Int(ad.rangeEnd);
        w.EndArray();
        w.Key("type");
        w.Int(ad.type);
        w.EndObject();
    }
    w.EndArray();
}

// Takes the week apart from the challenge, because the challenge holds only what stays the same
// from week to week.
void ChallengeWriteEntry(ChallengeWriter& w, const Challenge& challenge, const Challenge::Week& week) {
    w.StartObject();
    w.Key("starttime");
    w.Int64(week.start);
    w.Key("endtime");
    w.Int64(week.end);
    w.Key("cids");
    w.StartObject();
    w.Key("current_cid");
    w.Int64(week.cid);
    w.Key("previous_cid");
    w.Int64(week.previousCid);
    w.Key("month_cid");
    w.Int64(week.monthCid);
    w.EndObject();
    w.Key("timed_challenge");
    w.Int(challenge.timed ? 1 : 0);
    ChallengeWriteDrawings(w, "drawings", challenge.drawings);
    ChallengeWriteDrawings(w, "bonusdrawings", challenge.bonusDrawings);
    w.Key("milestones");
    w.StartArray();
    for (const Challenge::Milestone& m : challenge.milestones) {
        w.StartObject();
        w.Key("reward_id");
        w.Int(m.rewardId);
        w.Key("drawing_comp");
        w.Int(m.drawingComp);
        w.Key("quantity");
        w.Int(m.quantity);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

// A missing key succeeds and leaves the caller's default in place, while a value that is no int
// fails. So without "min_turn_count" the field stays 0, but "5" in quotes makes Load give up.
bool ChallengeReadInt(const rapidjson::Value& object, const char* key, int& out) {
    if (!object.HasMember(key)) return true;
    if (!object[key].IsInt()) return false;
    out = object[key].GetInt();
    return true;
}

// Binary mode keeps the track's bytes unchanged. An empty file still succeeds and gives empty
// text.
bool ChallengeReadFile(const std::string& path, std::string& out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    out = bytes.str();
    return true;
}

// Appends the drawings of one list and stops at the first bad one. The list may then be partly
// filled, which does no harm because Load discards the whole challenge on failure.
bool ChallengeLoadDrawings(const rapidjson::Value& doc, const char* name, const std::string& folder,
                           std::vector<Challenge::Drawing>& out, std::string& error) {
    if (!doc.HasMember(name)) return true;
    if (!doc[name].IsArray()) return (error = std::string(name) + " is no array"), false;
    for (const rapidjson::Value& d : doc[name].GetArray()) {
        Challenge::Drawing drawing;
        if (!d.IsObject() || !d.HasMember("key") || !d["key"].IsString() || !d.HasMember("track") ||
            !d["track"].IsString() || !ChallengeReadInt(d, "reward", drawing.reward))
            return (error = std::string("a drawing of ") + name + " lacks its key, track or reward"), false;
        drawing.key = d["key"].GetString();
        if (d.HasMember("username") && d["username"].IsString()) drawing.username = d["username"].GetString();
        if (d.HasMember("user_id") && d["user_id"].IsInt64()) drawing.userId = d["user_id"].GetInt64();
        const std::string track = d["track"].GetString();
        // The name is joined to the folder below, so it must be a plain file name. Any ".." is
        // refused, even inside a name such as "a..b".
        if (track.find('/') != std::string::npos || track.find("..") != std::string::npos)
            return (error = "a track names a file outside the folder"), false;
        if (!ChallengeReadFile(folder + "/" + track, drawing.track))
            return (error = "cannot read " + track), false;
        out.push_back(std::move(drawing));
    }
    return true;
}

}  // namespace

Challenge::Week Challenge::WeekAt(long long now) {
    // Integer division rounds down to the week's Monday: 950400 gives (950400 - 345600) / 604800 =
    // 1. A time equal to a week's end already belongs to the next week, and times before the first
    // Monday count as week 0.
    return WeekOf(now < kChallengeFirstMonday ? 0 : (now - kChallengeFirstMonday) / kChallengeWeek);
}

// With 10 as the current id, 9 and 10 are honoured, while 8 and 11 are not.
bool Challenge::IsHonoured(long long cid, long long now) {
    const long long current = WeekAt(now).cid;
    return cid == current || cid == current - 1;
}

bool Challenge::WasPlayed(Storage& storage, long long user, long long cid) {
    return storage.Tally(kPlayedTally, user, std::to_string(cid)) > 0;
}

void Challenge::NotePlayed(Storage& storage, long long user, long long cid, long long now) {
    // Checking first keeps the tally at one however many reports and claims arrive.
    if (!WasPlayed(storage, user, cid)) storage.AddTally(kPlayedTally, user, std::to_string(cid), 1, now);
}

Challenge::Week Challenge::WeekOf(long long cid) {
    Week week;
    week.cid = cid;
    week.previousCid = week.cid - 1;
    week.start = kChallengeFirstMonday + week.cid * kChallengeWeek;
    week.end = week.start + kChallengeWeek;
    const std::time_t start = static_cast<std::time_t>(week.start);
    std::tm utc{};
    // Converts in UTC into a local buffer, so neither the server's time zone nor other threads'
    // conversions affect the result.
    gmtime_r(&start, &utc);
    // Months since January 1970, as tm_year counts from 1900: a Monday in January 2024 gives (124
    // - 70) * 12 + 0 = 648. The month is that of the week's first day, even when the week runs
    // into the next month.
    week.monthCid = (utc.tm_year - 70) * 12LL + utc.tm_mon;
    return week;
}

// Without a challenge the result is just {"configs":{"wc_enable":0}}; the ads and the data are
// written only when there is one.
std::string Challenge::Section(const std::optional<Challenge>& challenge, long long now) {
    rapidjson::StringBuffer buffer;
    ChallengeWriter w(buffer);
    w.StartObject();
    w.Key("configs");
    w.StartObject();
    w.Key("wc_enable");
    w.Int(challenge ? 1 : 0);
    if (challenge) {
        w.Key("all_time_cid");
        w.String(kAllTimeId);
        w.Key("hint_reveal");
        w.Int(challenge->hintReveal);
        w.Key("min_turn_count");
        w.Int(challenge->minTurnCount);
        w.Key("new_tag_sessions");
        w.Int(challenge->newTagSessions);
        if (!challenge->newsTray.empty()) {
            w.Key("news_tray");
            // RawValue copies the text without checking it, so newsTray must already be valid JSON
            // or the whole section breaks. Empty text is skipped above, as it would leave the key
            // without a value.
            w.RawValue(challenge->newsTray.c_str(), challenge->newsTray.size(), rapidjson::kObjectType);
        }
    }
    w.EndObject();
    if (challenge) {
        ChallengeWriteAds(w, challenge->ads);
        w.Key("data");
        w.StartArray();
        ChallengeWriteEntry(w, *challenge, WeekAt(now));
        w.EndArray();
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// If either text does not parse, the document comes back as it was, so a bad section cannot spoil
// the login.
std::string Challenge::IntoPostLogin(const std::string& document, const std::string& section) {
    rapidjson::Document doc;
    rapidjson::Document weekly;
    if (!cocos2d::JsonReader::parse(document, doc) || !doc.IsObject() ||
        !cocos2d::JsonReader::parse(section, weekly))
        return document;
    // AddMember does not look for an existing member, so without this the document would carry the
    // section twice.
    doc.RemoveMember("weeklychallenge");
    // The deep copy into the document's allocator is needed because the parsed section's memory
    // belongs to the other document.
    doc.AddMember("weeklychallenge", rapidjson::Value(weekly, doc.GetAllocator()), doc.GetAllocator());
    rapidjson::StringBuffer buffer;
    ChallengeWriter w(buffer);
    doc.Accept(w);
    return std::string(buffer.GetString(), buffer.GetSize());
}

const Challenge::Milestone* Challenge::MilestoneById(const std::string& id, long long now,
                                                     long long& cid) const {
    const long long current = WeekAt(now).cid;
    // Builds the id each milestone would have and compares, rather than parsing the given one.
    // With 100 as the current week, "ms_5_wc_99" matches in the second round the milestone for 5
    // drawings and sets cid to 99. Without a match cid is left untouched.
    for (const long long week : {current, current - 1}) {
        for (const Milestone& m : milestones) {
            if (id != "ms_" + std::to_string(m.drawingComp) + "_wc_" + std::to_string(week)) continue;
            cid = week;
            return &m;
        }
    }
    return nullptr;
}

const Challenge::Drawing* Challenge::DrawingByKey(const std::string& key) const {
    for (const auto* list : {&drawings, &bonusDrawings}) {
        for (const Drawing& d : *list) {
            // A drawing with an empty track has nothing to serve, so it is passed over and a later
            // one with the same key can still match.
            if (d.key == key && !d.track.empty()) return &d;
        }
    }
    return nullptr;
}

// Gives 0 when there are no drawings, which leaves ChallengeGuessRewards no positive amount to
// pay.
int Challenge::LargestReward() const {
    int largest = 0;
    for (const auto* list : {&drawings, &bonusDrawings}) {
        for (const Drawing& d : *list) largest = std::max(largest, d.reward);
    }
    return largest;
}

// Any failure returns nothing and sets the error, so callers never get a half-loaded challenge.
// Settings not read here, such as hintReveal and timed, keep their defaults.
std::optional<Challenge> Challenge::Load(const std::string& folder, std::string& error) {
    std::string text;
    if (!ChallengeReadFile(folder + "/challenge.json", text))
        return (error = "cannot read challenge.json"), std::nullopt;
    rapidjson::Document doc;
    if (!cocos2d::JsonReader::parse(text, doc) || !doc.IsObject())
        return (error = "challenge.json is no JSON object"), std::nullopt;
    Challenge challenge;
    if (!ChallengeLoadDrawings(doc, "drawings", folder, challenge.drawings, error) ||
        !ChallengeLoadDrawings(doc, "bonusdrawings", folder, challenge.bonusDrawings, error) ||
        !ChallengeReadInt(doc, "min_turn_count", challenge.minTurnCount))
        return std::nullopt;
    // Unlike the drawings, a "milestones" or "ads" member that is no array is ignored rather than
    // refused.
    if (doc.HasMember("milestones") && doc["milestones"].IsArray()) {
        for (const rapidjson::Value& m : doc["milestones"].GetArray()) {
            Milestone milestone;
            if (!m.IsObject() || !ChallengeReadInt(m, "drawing_comp", milestone.drawingComp) ||
                !ChallengeReadInt(m, "reward_id", milestone.rewardId) ||
                !ChallengeReadInt(m, "quantity", milestone.quantity))
                return (error = "a milestone is malformed"), std::nullopt;
            challenge.milestones.push_back(milestone);
        }
    }
    if (doc.HasMember("ads") && doc["ads"].IsArray()) {
        for (const rapidjson::Value& a : doc["ads"].GetArray()) {
            Ad ad;
            if (!a.IsObject() || !ChallengeReadInt(a, "every", ad.every) ||
                !ChallengeReadInt(a, "type", ad.type))
                return (error = "an ad rule is malformed"), std::nullopt;
            // Only a pair of ints is taken as a range; anything else leaves both bounds at 0
            // without an error.
            if (a.HasMember("range") && a["range"].IsArray() && a["range"].Size() == 2 &&
                a["range"][0].IsInt() && a["range"][1].IsInt()) {
                ad.rangeStart = a["range"][0].GetInt();
                ad.rangeEnd = a["range"][1].GetInt();
            }
            challenge.ads.push_back(ad);
        }
    }
    return challenge;
}

}  // namespace gameserver
