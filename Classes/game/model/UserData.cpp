/*
 * Loads the player's record from JSON, applies the game's changes to it and writes it back. A read
 * parses the text, checks the number ranges with Fits before touching a field, then fills the
 * fields group by group. The groups run in a fixed order, because the ban and the starter pack
 * depend on the user id and the payment time read earlier. Writing uses the same member names and
 * mostly leaves out values that a read would supply by itself, while the revision travels on the
 * blob. Changes that must last go through Save, which hands over to a hook shared by the records.
 */
#include "game/model/UserData.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "BadgeDictionary.h"
#include "GCPlayManager.h"
#include "LocalNotificationManager.h"
#include "BlitzquizConfigUpdateEvent.h"
#include "BlitzquizManager.h"
#include "EventManager.h"
#include "FacebookImpl.h"
#include "Game.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "SalesManager.h"
#include "ServerBlob.h"
#include "Util.h"
#include "YondelServer.h"
#include "platform/FileUtils.h"

namespace {

const char kNextRatingPomptFileName[] = "ratingPromptVersion.txt";
constexpr size_t kMaxVersionFileBytes = 255;
constexpr int kNudgeSpacingSeconds = 86400;
constexpr int kBadgeMaskLimit = 255;
constexpr char kWeeklyChallenge[] = "weekly_challenge";
constexpr char kNudges[] = "nudges";

// "Number" members: any JSON number, converted towards zero, that lands inside [low, high].
bool NumberFits(const rapidjson::Value& v, const char* name, double low, double high) {
    const rapidjson::Value* member = RecordJson::Find(v, name);
    // A missing or differently typed member passes, because the readers turn it into their absent
    // value instead of failing.
    if (member == nullptr || !member->IsNumber()) return true;
    if (member->IsInt64() || member->IsUint64()) {
        // Integers need no truncation. One that is not an int64 lies above the int64 range, so
        // only the upper bound can fail; -1 against a low of 0 is refused by the first branch.
        return member->IsInt64() ? static_cast<double>(member->GetInt64()) >= low &&
                                       static_cast<double>(member->GetInt64()) <= high
                                 : static_cast<double>(member->GetUint64()) <= high;
    }
    // Truncating before comparing accepts what the later conversion can hold: 2147483647.5 becomes
    // 2147483647 and fits an int32, and -0.5 becomes zero and fits an unsigned field.
    const double value = std::trunc(member->GetDouble());
    return value >= low && value <= high;
}

bool Int32NumberFits(const rapidjson::Value& v, const char* name) {
    return NumberFits(v, name, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

const rapidjson::Value* NumberMember(const rapidjson::Value& v, const char* name) {
    const rapidjson::Value* member = RecordJson::Find(v, name);
    return member != nullptr && member->IsNumber() ? member : nullptr;
}

// Bytes of the UTF-8 character that starts with this byte (1 for a stray continuation byte).
size_t Utf8LeadLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// A "number" member converted towards zero (its range checked before), else the absent value.
template <class T>
T NumberOr(const rapidjson::Value& v, const char* name, T absent) {
    const rapidjson::Value* member = NumberMember(v, name);
    if (member == nullptr) return absent;
    // Unsigned comes first so that ids above the signed 64-bit maximum keep all their digits; a
    // negative integer falls to the next test. The casts rely on Fits having refused values
    // outside T.
    if (member->IsUint64()) return static_cast<T>(member->GetUint64());
    if (member->IsInt64()) return static_cast<T>(member->GetInt64());
    return static_cast<T>(std::trunc(member->GetDouble()));
}

int IntOr(const rapidjson::Value& v, const char* name, int absent) {
    const rapidjson::Value* member = RecordJson::Find(v, name);
    return member != nullptr && member->IsInt() ? member->GetInt() : absent;
}

std::string TextOr(const rapidjson::Value& v, const char* name) {
    std::string text;
    RecordJson::ReadString(v, name, text);
    return text;
}

bool BoolOr(const rapidjson::Value& v, const char* name) {
    bool value = false;
    RecordJson::ReadBool(v, name, value);
    return value;
}

// "true or a non-zero integer".
bool FlagOr(const rapidjson::Value& v, const char* name) {
    const rapidjson::Value* member = RecordJson::Find(v, name);
    if (member == nullptr) return false;
    if (member->IsBool()) return member->GetBool();
    return member->IsInt64() && member->GetInt64() != 0;
}

// A whole decimal text within 32 bits, as badge and challenge ids are written.
bool DecimalId(const char* text, int& id) {
    // An empty text has to be refused here: strtol would return 0 with end already at the
    // terminator, and the later test would take it for the id 0.
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // end must reach the terminator, so "12a" is refused while "12" gives 12. errno, cleared
    // above, reports overflow of long, and the range test is needed where long has 64 bits.
    if (*end != '\0' || errno != 0 || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return false;
    id = static_cast<int>(value);
    return true;
}

// Takes an object of objects: {"12": {"rank": 3}} sets target[12]["rank"] to 3. Names that are no
// decimal id and metrics that are no int are skipped one by one, and metrics already held but not
// listed stay.
void MergeNested(const rapidjson::Value* object, std::map<int, UserData::MetricMap>& target) {
    if (object == nullptr || !object->IsObject()) return;
    for (const auto& challenge : object->GetObject()) {
        int id = 0;
        if (!challenge.value.IsObject() || !DecimalId(challenge.name.GetString(), id)) continue;
        UserData::MetricMap& metrics = target[id];
        for (const auto& metric : challenge.value.GetObject()) {
            if (metric.value.IsInt())
                metrics[std::string(metric.name.GetString(), metric.name.GetStringLength())] = metric.value.GetInt();
        }
    }
}

void WriteNested(RecordJson::Writer& w, const char* name, const std::map<int, UserData::MetricMap>& source) {
    w.Key(name);
    w.StartObject();
    for (const auto& [id, metrics] : source) {
        w.Key(std::to_string(id).c_str());
        w.StartObject();
        for (const auto& [metric, value] : metrics) {
            w.Key(metric.data(), static_cast<rapidjson::SizeType>(metric.size()));
            w.Int(value);
        }
        w.EndObject();
    }
    w.EndObject();
}

void WriteIntIf(RecordJson::Writer& w, const char* name, long long value, bool when) {
    if (!when) return;
    w.Key(name);
    w.Int64(value);
}

void WriteTextIf(RecordJson::Writer& w, const char* name, const std::string& value) {
    if (!value.empty()) RecordJson::WriteString(w, name, value);
}

}  // namespace

// One set of hooks serves all records. The methods here test a hook before calling it, so an unset
// one means no saving, the raw text key as the default name, or no social user.
UserData::Links& UserData::GetLinks() {
    static Links links;
    return links;
}

bool UserData::SocialClientUser(std::string& firstName, std::string& lastName, std::string& id) {
    FacebookImpl* social = FacebookImpl::GetInstance();
    if (!social->GetIsLoggedIn()) return false;
    firstName = social->GetFirstName();
    lastName = social->GetLastName();
    id = social->GetUserID();
    return true;
}

// --- Reading ---

bool UserData::Fits(const rapidjson::Value& v) {
    // The largest double below 2^64: 2^64 itself converts to no 64-bit value.
    const double u64 = 18446744073709549568.0;
    for (const char* name : {"ID", "SinaID"}) {
        if (!NumberFits(v, name, 0, u64)) return false;
    }
    if (!NumberFits(v, "TurnCounter", 0, std::numeric_limits<uint32_t>::max())) return false;
    // These go through NumberOr and may carry a fraction, which is dropped. The members tested
    // with the Misfit calls are read as exact integers, so there 5.5 refuses the record.
    for (const char* name : {"LastLoginTime", "LastW2EVideoSeen", "LastGameVideoSeen", "LastInterstitialVideoSeen",
                             "InterstitialTurnsCount", "LastPrestitialSeen", "LastPrestitialSeenCount",
                             "CancelFollowOfficialSinaWeiboCount", "BetaSignUpIOSSubmittedTime"}) {
        if (!Int32NumberFits(v, name)) return false;
    }
    if (RecordJson::Uint64Misfit(v, "revision")) return false;
    for (const char* name :
         {"NextRatingPromptTurn", "GuessCounter", "NextRatingPromptGuess", "CountRatingPromptSurfaced"}) {
        if (RecordJson::Int32Misfit(v, name)) return false;
    }
    if (RecordJson::Uint64Misfit(v, "FacebookID") || RecordJson::Uint32Misfit(v, "TutorialSeenMask")) return false;
    const rapidjson::Value* paid = RecordJson::Find(v, "LastPaidDateVersion2");
    if (paid != nullptr && paid->IsNumber() && !paid->IsInt64()) return false;
    if (!StarterPackState::Fits(v)) return false;
    const rapidjson::Value* badges = RecordJson::Find(v, "Badges");
    if (badges != nullptr && badges->IsObject()) {
        for (const auto& badge : badges->GetObject()) {
            if (!badge.value.IsNumber()) continue;
            // Tested as it will be stored: 255.9 truncates to 255 and passes, 256 refuses the
            // whole record. ReadCollections relies on this for its cast to uint8_t.
            const double mask = std::trunc(badge.value.GetDouble());
            if (mask < 0 || mask > kBadgeMaskLimit) return false;
        }
    }
    return true;
}

// A stored record carries its revision as the blob's, not as a member: without the blob's revision a
// record read from the server would be saved against revision 0 and refused as a conflict every time.
bool UserData::ReadFromBlob(const ServerBlob* blob) {
    if (blob == nullptr) return false;
    const long long previous = m_revision;
    // Set before parsing so that a revision member inside the JSON, if there is one, still wins. A
    // failed parse has changed no other field, so restoring the revision leaves the record as it
    // was.
    m_revision = blob->GetRevision();
    const auto& data = blob->GetData();
    if (processJSON(std::string(data.begin(), data.end()).c_str())) return true;
    m_revision = previous;
    return false;
}

bool UserData::processJSON(const char* json) {
    if (json == nullptr) return false;
    rapidjson::Document document;
    // The last point at which a read can fail. This method assigns no field before it, so bad text
    // does not leave a half-filled record.
    if (!RecordJson::Parse(std::string(json), document) || !document.IsObject() || !Fits(document)) return false;
    const rapidjson::Value* revision = RecordJson::Find(document, "revision");
    if (revision != nullptr && revision->IsUint64())
        m_revision = static_cast<long long>(revision->GetUint64());
    ReadIdentity(document);
    // Has to follow ReadIdentity, which would otherwise overwrite the thresholds this call resets
    // when the app version has changed.
    CheckRatingPromptVersion();
    ReadCounters(document);
    ReadCollections(document);
    ReadAccountFlags(document);
    return true;
}

void UserData::ReadIdentity(const rapidjson::Value& v) {
    m_userId = NumberOr<uint64_t>(v, "ID", 0);
    m_inRandomMatchQueue = BoolOr(v, "InRandomMatchQueue");
    m_facebookName = TextOr(v, "FacebookName");
    m_lastW2EVideoSeen = NumberOr<int>(v, "LastW2EVideoSeen", 0);
    m_lastGameVideoSeen = NumberOr<int>(v, "LastGameVideoSeen", 0);
    m_lastInterstitialVideoSeen = NumberOr<int>(v, "LastInterstitialVideoSeen", 0);
    m_interstitialTurnsCount = NumberOr<int>(v, "InterstitialTurnsCount", 0);
    m_lastPrestitialSeen = NumberOr<int>(v, "LastPrestitialSeen", 0);
    m_lastPrestitialSeenCount = NumberOr<int>(v, "LastPrestitialSeenCount", 1);
    const rapidjson::Value* facebookId = RecordJson::Find(v, "FacebookID");
    m_facebookId = facebookId != nullptr && facebookId->IsUint64() ? facebookId->GetUint64() : 0;
    // Without a Facebook id the picture address held so far is dropped; with one it is kept. A
    // Sina image set below replaces it either way.
    if (facebookId == nullptr || !facebookId->IsUint64()) m_pictureAddress.clear();
    m_sinaName = TextOr(v, "SinaName");
    m_sinaImageUrl = TextOr(v, "SinaImageURL");
    if (!m_sinaImageUrl.empty()) m_pictureAddress = m_sinaImageUrl;
    m_sinaId = NumberOr<uint64_t>(v, "SinaID", 0);
    m_lastLoginTime = NumberOr<int>(v, "LastLoginTime", 0);
    m_turnCounter = NumberOr<unsigned>(v, "TurnCounter", 0);
    m_nextRatingPromptTurn = IntOr(v, "NextRatingPromptTurn", 0);
    m_guessCounter = IntOr(v, "GuessCounter", 0);
    m_countRatingPromptSurfaced = IntOr(v, "CountRatingPromptSurfaced", 0);
    m_nextRatingPromptGuess = IntOr(v, "NextRatingPromptGuess", 0);
}

void UserData::ReadCounters(const rapidjson::Value& v) {
    m_userName = TextOr(v, "UserName");
    uint32_t mask = 0;
    RecordJson::ReadUint(v, "TutorialSeenMask", mask);
    m_tutorialSeenMask = mask;
    m_locale = TextOr(v, "Locale");
    m_followOfficialSinaWeibo = BoolOr(v, "FollowOfficialSinaWeibo");
    m_cancelFollowOfficialSinaWeiboCount = NumberOr<int>(v, "CancelFollowOfficialSinaWeiboCount", 0);
}

// Merged into what the record holds: entries are added or overwritten, never removed.
void UserData::ReadCollections(const rapidjson::Value& v) {
    const rapidjson::Value* lists = RecordJson::Find(v, "SupportedWordLists");
    if (lists != nullptr && lists->IsArray()) {
        for (const auto& name : lists->GetArray()) {
            if (name.IsString()) m_supportedWordLists.insert(std::string(name.GetString(), name.GetStringLength()));
        }
    }
    const rapidjson::Value* badges = RecordJson::Find(v, "Badges");
    if (badges != nullptr && badges->IsObject()) {
        for (const auto& badge : badges->GetObject()) {
            int id = 0;
            if (badge.value.IsNumber() && DecimalId(badge.name.GetString(), id))
                m_badges[id] = static_cast<uint8_t>(std::trunc(badge.value.GetDouble()));
        }
    }
    const rapidjson::Value* challenges = RecordJson::Find(v, "Challenges");
    if (challenges != nullptr && challenges->IsObject()) {
        // Both maps have the same shape. In the nudges the inner name is a friend's id and the
        // value the time of the last nudge, as NudgedForChallenge stores them.
        MergeNested(RecordJson::Find(*challenges, kWeeklyChallenge), m_weeklyChallenges);
        MergeNested(RecordJson::Find(*challenges, kNudges), m_challengeNudges);
    }
}

void UserData::ReadAccountFlags(const rapidjson::Value& v) {
    const rapidjson::Value* paid = RecordJson::Find(v, "LastPaidDateVersion2");
    // -1 means the payment is unknown, 0 that none was made, and a positive value is the time of
    // the last one. The difference between -1 and 0 decides whether ReadStarterPack has the server
    // asked.
    m_lastPaidTime = paid != nullptr && paid->IsInt64() ? paid->GetInt64() : -1;
    ReadStarterPack(v);
    m_betaSignUpShown = FlagOr(v, "BetaSignUpShown");
    m_betaSignUpSubmittedTime = NumberOr<int>(v, "BetaSignUpIOSSubmittedTime", 0);
    m_betaSignUpEmailNotif = FlagOr(v, "BetaSignUpIOSEmailNotif");
    m_betaSignUpEmailId = TextOr(v, "BetaSignUpIOSEmailId");
    const rapidjson::Value* ban = RecordJson::Find(v, "UserBanned");
    // A ban is taken only into the local player's own record; the test against 0 keeps a record
    // without an id from matching a local id of 0. The record's id was set by ReadIdentity.
    if (ban != nullptr && ban->IsObject() && m_userId != 0 && m_userId == GameSettings::GetMobileUserID()) {
        m_ban.days = IntOr(*ban, "NoOfDaysUserBanned", 0);
        m_ban.startTime = IntOr(*ban, "BannedStartTime", 0);
        m_ban.reason = TextOr(*ban, "BannedReason");
    }
    m_optedOutOfVirus = BoolOr(v, "OptedOutOfVirus");
}

// Only the local player who has not paid is offered the starter pack; an unknown payment is asked for.
void UserData::ReadStarterPack(const rapidjson::Value& v) {
    if (m_lastPaidTime > 0 || m_userId == 0 || m_userId != GameSettings::GetMobileUserID()) return;
    // Created once, and only the creation can send the payer question; a later read refreshes the
    // same state through JSONRead.
    if (!m_starterPack) m_starterPack = std::make_unique<StarterPackState>(m_lastPaidTime == -1);
    m_starterPack->JSONRead(v);
}

void UserData::CheckRatingPromptVersion() {
    if (!GameConstants::GetEnableRatingPrompt()) return;
    const std::string path = cocos2d::FileUtils::getInstance()->getWritablePath() + kNextRatingPomptFileName;
    std::string stored;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        stored.resize(kMaxVersionFileBytes);
        in.read(stored.data(), static_cast<std::streamsize>(kMaxVersionFileBytes));
        // gcount is the number of bytes really read, so a shorter file is compared without
        // padding. A missing file leaves stored empty, which differs from any non-empty version.
        stored.resize(static_cast<size_t>(in.gcount()));
    }
    const std::string current = Game::GetAppVersion();
    if (stored == current) return;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << current;
    // 0 means that no threshold is set, so the next change of a counter schedules the prompt
    // afresh, even after a dismissal stored as -1.
    m_nextRatingPromptTurn = 0;
    m_nextRatingPromptGuess = 0;
    m_countRatingPromptSurfaced = 0;
}

// --- Writing ---

void UserData::WriteIdentity(RecordJson::Writer& w) const {
    w.Key("ID");
    w.Uint64(m_userId);
    RecordJson::WriteString(w, "UserName", m_userName);
    w.Key("InRandomMatchQueue");
    w.Bool(m_inRandomMatchQueue);
    if (m_facebookId != 0) {
        w.Key("FacebookID");
        w.Uint64(m_facebookId);
    }
    WriteTextIf(w, "FacebookName", m_facebookName);
    if (m_sinaId != 0) {
        w.Key("SinaID");
        w.Uint64(m_sinaId);
    }
    WriteTextIf(w, "SinaName", m_sinaName);
    WriteTextIf(w, "SinaImageURL", m_sinaImageUrl);
}

void UserData::WriteCounters(RecordJson::Writer& w) const {
    WriteIntIf(w, "LastLoginTime", m_lastLoginTime, m_lastLoginTime != 0);
    WriteIntIf(w, "TurnCounter", m_turnCounter, m_turnCounter != 0);
    // Tested against 0, not for being positive: a dismissed prompt holds -1, which must survive a
    // save or the prompt would be scheduled again after the next load.
    WriteIntIf(w, "NextRatingPromptTurn", m_nextRatingPromptTurn, m_nextRatingPromptTurn != 0);
    WriteIntIf(w, "GuessCounter", m_guessCounter, m_guessCounter != 0);
    WriteIntIf(w, "NextRatingPromptGuess", m_nextRatingPromptGuess, m_nextRatingPromptGuess != 0);
    WriteIntIf(w, "CountRatingPromptSurfaced", m_countRatingPromptSurfaced, m_countRatingPromptSurfaced != 0);
    WriteIntIf(w, "TutorialSeenMask", m_tutorialSeenMask, m_tutorialSeenMask != 0);
    WriteTextIf(w, "Locale", m_locale);
    WriteIntIf(w, "LastW2EVideoSeen", m_lastW2EVideoSeen, m_lastW2EVideoSeen > 0);
    WriteIntIf(w, "LastGameVideoSeen", m_lastGameVideoSeen, m_lastGameVideoSeen > 0);
    WriteIntIf(w, "LastInterstitialVideoSeen", m_lastInterstitialVideoSeen, m_lastInterstitialVideoSeen > 0);
    WriteIntIf(w, "InterstitialTurnsCount", m_interstitialTurnsCount, m_interstitialTurnsCount >= 0);
    WriteIntIf(w, "LastPrestitialSeen", m_lastPrestitialSeen, m_lastPrestitialSeen > 0);
    WriteIntIf(w, "LastPrestitialSeenCount", m_lastPrestitialSeenCount, m_lastPrestitialSeenCount > 0);
}

void UserData::WriteCollections(RecordJson::Writer& w) const {
    if (!m_supportedWordLists.empty()) {
        w.Key("SupportedWordLists");
        w.StartArray();
        for (const std::string& name : m_supportedWordLists)
            w.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        w.EndArray();
    }
    if (m_followOfficialSinaWeibo) {
        w.Key("FollowOfficialSinaWeibo");
        w.Bool(true);
    }
    WriteIntIf(w, "CancelFollowOfficialSinaWeiboCount", m_cancelFollowOfficialSinaWeiboCount,
               m_cancelFollowOfficialSinaWeiboCount > 0);
    if (!m_badges.empty()) {
        w.Key("Badges");
        w.StartObject();
        for (const auto& [id, mask] : m_badges) {
            if (mask == 0) continue;
            w.Key(std::to_string(id).c_str());
            w.Uint(mask);
        }
        w.EndObject();
    }
    // Returns early, so a member added to this method has to be written above this line.
    if (m_weeklyChallenges.empty() && m_challengeNudges.empty()) return;
    w.Key("Challenges");
    w.StartObject();
    if (!m_weeklyChallenges.empty()) WriteNested(w, kWeeklyChallenge, m_weeklyChallenges);
    if (!m_challengeNudges.empty()) WriteNested(w, kNudges, m_challengeNudges);
    w.EndObject();
}

void UserData::WriteAccountFlags(RecordJson::Writer& w) const {
    // 0 is written as well: it keeps the answer that the player never paid, while -1 is left out
    // and so read back as unknown.
    WriteIntIf(w, "LastPaidDateVersion2", m_lastPaidTime, m_lastPaidTime >= 0);
    // The starter pack writes its members straight into the user object, not into one of its own,
    // and ReadStarterPack hands JSONRead that same object.
    if (m_lastPaidTime <= 0 && m_starterPack) m_starterPack->JSONWrite(w);
    if (m_betaSignUpShown) {
        WriteIntIf(w, "BetaSignUpShown", 1, true);
        WriteIntIf(w, "BetaSignUpIOSSubmittedTime", m_betaSignUpSubmittedTime, true);
        WriteIntIf(w, "BetaSignUpIOSEmailNotif", m_betaSignUpEmailNotif ? 1 : 0, true);
        RecordJson::WriteString(w, "BetaSignUpIOSEmailId", m_betaSignUpEmailId);
    }
    if (m_ban.days > 0) {
        w.Key("UserBanned");
        w.StartObject();
        WriteIntIf(w, "NoOfDaysUserBanned", m_ban.days, true);
        // No start time means that the ban has not begun to run; IsUserBanned sets it on its first
        // check.
        WriteIntIf(w, "BannedStartTime", m_ban.startTime, m_ban.startTime > 0);
        WriteTextIf(w, "BannedReason", m_ban.reason);
        w.EndObject();
    }
    if (m_optedOutOfVirus) {
        w.Key("OptedOutOfVirus");
        w.Bool(true);
    }
}

std::string UserData::ToJson() const {
    rapidjson::StringBuffer buffer;
    RecordJson::Writer w(buffer);
    w.StartObject();
    WriteIdentity(w);
    WriteCounters(w);
    WriteCollections(w);
    WriteAccountFlags(w);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void UserData::WriteToBlob(ServerBlob* blob) const {
    if (blob == nullptr) return;
    blob->SetRevision(m_revision);
    blob->SetData(ToJson());
}

// --- Operations ---

void UserData::Save() {
    if (GetLinks().saveLocalUser) GetLinks().saveLocalUser();
}

void UserData::UpdatePurchase(const char* storeProductId) {
    m_lastPaidTime = YondelServer::GetNow();
    Save();
    SalesManager::GetInstance()->UpdatePurchases(storeProductId);
}

bool UserData::ShouldShowRatingPrompt() const {
    // Positive thresholds only: 0 is unset and -1 dismissed. The test comes before the cast, since
    // -1 as unsigned would be 4294967295. With a threshold of 20, turn 20 is already due.
    const bool turnDue = m_nextRatingPromptTurn > 0 && m_turnCounter >= static_cast<unsigned>(m_nextRatingPromptTurn);
    const bool guessDue = m_nextRatingPromptGuess > 0 && m_guessCounter >= m_nextRatingPromptGuess;
    return (turnDue || guessDue) && m_countRatingPromptSurfaced < GameConstants::GetMaxCountRatingPromptSurface();
}

void UserData::SetRatingPromptReminder() {
    m_nextRatingPromptTurn = static_cast<int>(m_turnCounter) + GameConstants::GetTurnsBetweenRatingPrompts();
    m_nextRatingPromptGuess = m_guessCounter + GameConstants::GetGuessesBetweenRatingPrompts();
    m_countRatingPromptSurfaced += 1;
    Save();
}

void UserData::SetRatingPromptDismissed() {
    // -1 rather than 0, because SetTurnCounter and SetGuessCounter fill in a threshold that is 0.
    // The prompt stays off until a reminder is set or CheckRatingPromptVersion finds another app
    // version.
    m_nextRatingPromptTurn = -1;
    m_nextRatingPromptGuess = -1;
    m_countRatingPromptSurfaced += 1;
    Save();
}

void UserData::SetTurnCounter(unsigned n) {
    if (n == m_turnCounter) return;
    // The first threshold is measured from the old count: going from 4 to 5 with a spacing of 10
    // gives 14, not 15.
    if (m_nextRatingPromptTurn == 0)
        m_nextRatingPromptTurn = static_cast<int>(m_turnCounter) + GameConstants::GetTurnsBetweenRatingPrompts();
    m_turnCounter = n;
    // One call is one turn to the starter pack, however far n moved. Once the offer has been
    // shown, IncrementTurn does not save, so the Save after it is needed.
    if (m_starterPack) m_starterPack->IncrementTurn();
    Save();
}

void UserData::SetGuessCounter(unsigned n) {
    if (static_cast<int>(n) == m_guessCounter) return;
    if (m_nextRatingPromptGuess == 0)
        m_nextRatingPromptGuess = m_guessCounter + GameConstants::GetGuessesBetweenRatingPrompts();
    m_guessCounter = static_cast<int>(n);
    if (m_starterPack) m_starterPack->IncrementTurn();
}

void UserData::SetTutorialPopupSeen(unsigned bits) {
    if (bits == 0 || (m_tutorialSeenMask & bits) != 0) return;
    m_tutorialSeenMask |= bits;
    Save();
}

bool UserData::CanNudgeForChallenge(int id, const char* friendId) const {
    const auto challenge = m_challengeNudges.find(id);
    if (challenge == m_challengeNudges.end() || friendId == nullptr) return true;
    const auto nudged = challenge->second.find(friendId);
    if (nudged == challenge->second.end()) return true;
    // A nudge at 100000 blocks until 186400: at 186399 the left side is 99999, still below the
    // stored time. Exactly one day later the friend can be nudged again.
    return !(static_cast<long long>(YondelServer::GetNow()) - kNudgeSpacingSeconds < nudged->second);
}

void UserData::NudgedForChallenge(int id, const char* friendId) {
    // Overwrites the friend's earlier time and creates the challenge entry if needed. The change
    // stays in memory until something saves the record.
    if (friendId != nullptr) m_challengeNudges[id][friendId] = YondelServer::GetNow();
}

namespace {

UserData::MetricMap NewChallengeMetrics() {
    return {{"completedTime", 0}, {"drawingsGuessed", 0}, {"rank", 0}, {"rewardsEarned", 0}, {"bombsEarned", 0}};
}

}  // namespace

UserData::MetricMap UserData::GetOrCreateBlitzquizData(int id) {
    const auto found = m_weeklyChallenges.find(id);
    // Returns a copy, so a change to it does not reach the record; SetBlitzquizMetric does that.
    if (found != m_weeklyChallenges.end()) return found->second;
    m_weeklyChallenges[id] = NewChallengeMetrics();
    // Runs only when a new entry was made, so pruning and the notification do not repeat on later
    // calls for a challenge still held.
    PruneBlitzquizData();
    PruneChallengeNudge();
    BlitzquizManager::GetInstance()->SendChallengeStartedNotification();
    return m_weeklyChallenges[id];
}

void UserData::PruneBlitzquizData() {
    const int current = BlitzquizManager::GetInstance()->GetCurrentChallengeId();
    if (current <= 1) return;
    // The map is ordered by id, so the range up to lower_bound holds just the older ones: with 3,
    // 4, 5 and 6 held and 5 current, 3 and 4 go.
    m_weeklyChallenges.erase(m_weeklyChallenges.begin(), m_weeklyChallenges.lower_bound(current));
}

void UserData::PruneChallengeNudge() {
    const int current = BlitzquizManager::GetInstance()->GetCurrentChallengeId();
    // Later ids go as well as earlier ones; only the current challenge keeps its nudges. erase
    // returns the following entry, which is why the loop header has no step of its own.
    for (auto entry = m_challengeNudges.begin(); entry != m_challengeNudges.end();)
        entry = entry->first == current ? std::next(entry) : m_challengeNudges.erase(entry);
}

void UserData::SetBlitzquizMetric(int id, const char* name, int value) {
    auto found = m_weeklyChallenges.find(id);
    // Creates the entry without pruning or the started notification, which belong to
    // GetOrCreateBlitzquizData. A null name still leaves the new entry behind.
    if (found == m_weeklyChallenges.end()) found = m_weeklyChallenges.emplace(id, NewChallengeMetrics()).first;
    if (name != nullptr) found->second[name] = value;
}

int UserData::GetBlitzquizMetric(int id, const char* name, int fallback) {
    const auto found = m_weeklyChallenges.find(id);
    if (found == m_weeklyChallenges.end() || name == nullptr) return fallback;
    return found->second[name];
}

std::string UserData::GetDisplayUserName() const {
    if (!m_facebookName.empty()) return m_facebookName;
    if (!m_sinaName.empty()) return m_sinaName;
    if (!m_userName.empty()) return m_userName;
    const auto& text = GetLinks().localisedText;
    return text ? text("userstate.default_username") : "userstate.default_username";
}

void UserData::SetSupportedWordList(const char* name) {
    // Replaces the whole choice, unlike ReadCollections, which merges. A null name leaves it
    // empty.
    m_supportedWordLists.clear();
    if (name == nullptr) return;
    m_supportedWordLists.insert(name);
    const std::string list = name;
    // The two Chinese lists come as a pair: choosing either one supports both.
    if (list == "wordlist_zh_cn") m_supportedWordLists.insert("wordlist_zh_cn_native");
    if (list == "wordlist_zh_cn_native") m_supportedWordLists.insert("wordlist_zh_cn");
}

bool UserData::IsUserBanned() {
    if (m_ban.days <= 0) return false;
    // Widened before multiplying, since more than 24855 days in seconds overflow a 32-bit int. A
    // start of 1000000 and 2 days ban until 1172800, that second no longer included.
    if (m_ban.startTime > 0)
        return static_cast<long long>(m_ban.startTime) + static_cast<long long>(m_ban.days) * 86400 >
               YondelServer::GetServerStartTime();
    // The first check of a ban without a start time begins it at the server's time, so its full
    // length counts from then; the Save keeps later sessions from starting it again.
    m_ban.startTime = YondelServer::GetServerStartTime();
    Save();
    return true;
}

void UserData::updateInsterstitialVideoSeen() {
    m_lastInterstitialVideoSeen = YondelServer::GetNow();
    Save();
}

void UserData::UpdatePrestitialSeen() {
    m_lastPrestitialSeen = YondelServer::GetNow();
    m_lastPrestitialSeenCount = 1;
    Save();
}

void UserData::SetPrestitialSeenCount(int count) {
    m_lastPrestitialSeenCount = count;
    Save();
}

uint8_t UserData::GetBadgeMask(int badgeId) const {
    const auto found = m_badges.find(badgeId);
    // find rather than operator[], which would add an empty entry for each unknown badge asked
    // about.
    return found == m_badges.end() ? 0 : found->second;
}

void UserData::IncrementTurnCounter() {
    // Counted and saved before the event goes out, so its listeners find the new count.
    SetTurnCounter(m_turnCounter + 1);
    // A turn may lift the timed mode's entry restriction: the main screen refreshes its entry.
    if (!BlitzquizManager::GetInstance()->IsChallengeAvailable()) return;
    BlitzquizConfigUpdateEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

void UserData::UpdateFacebookDetails() {
    std::string first;
    std::string last;
    std::string id;
    const auto& social = GetLinks().socialUser;
    if (!social || !social(first, last, id)) {
        // Without a social user both fields are emptied together, so a logout leaves no old name
        // or id. Nothing is saved here.
        m_facebookName.clear();
        m_facebookId = 0;
        return;
    }
    m_facebookName = first;
    if (!first.empty() && !last.empty()) {
        // The last name's first character, however many bytes it takes.
        const std::string initial = last.substr(0, Utf8LeadLength(static_cast<unsigned char>(last[0])));
        // Anna and Öberg give "Anna Ö.". snprintf ends the text at 63 bytes, however long the
        // names are.
        char name[64];
        std::snprintf(name, sizeof name, "%s %s.", first.c_str(), initial.c_str());
        m_facebookName = name;
    }
    m_facebookId = static_cast<uint64_t>(Util::StringToInt(id, false));
}

void UserData::RecordWordDrawn(const char* word) {
    if (word == nullptr) return;
    // Walks the badges until one lists the word; only that first badge is marked. If it is already
    // complete, the method returns at once and looks at no later badge.
    for (const auto& [id, badge] : BadgeDictionary::GetInstance()->GetMap()) {
        const int position = badge.IndexOf(word);
        if (position < 0) continue;
        uint8_t& mask = m_badges[static_cast<int>(id)];
        if ((mask & BadgeWords::kCompleteBit) != 0) return;
        mask |= static_cast<uint8_t>(1u << position);
        // A badge of five words gives 31, the value with bits 0 to 4 set. Word bits alone reach it
        // only when each word has been drawn; the complete bit then makes further draws for this
        // badge return early.
        const unsigned all = (1u << badge.words.size()) - 1;
        if (mask >= all) mask |= BadgeWords::kCompleteBit;
        // A percentage is expected; whole badges are what the record counts.
        const int value = (mask & BadgeWords::kCompleteBit) != 0 ? 1 : 0;
        if (LocalNotificationManager::IsGameServicesEnabled())
            GCPlayManager::GetInstance()->UpdateAchievement(static_cast<int>(id), static_cast<float>(value));
        return;
    }
}
