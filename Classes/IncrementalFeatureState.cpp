/*
 * Turns one player's feature blob from JSON into record objects and back. Both ReadFromBlob forms
 * reset the texts, take the revision and, given usable entries, pass them to ReadEntries;
 * ReadEntry stores each text and lets the matching record parse it. Going out, GenerateJsons
 * rewrites the texts that have a record and WriteToBlob serialises the whole text map with the
 * revision. The records hold the live values, so a known id's text may be out of date until
 * GenerateJsons runs.
 */
#include "IncrementalFeatureState.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

#include "IFeatureData.h"
#include "KDQuestEventsData.h"
#include "NewTagData.h"
#include "RecentlyJoinedFriendsData.h"
#include "SalesData.h"
#include "ServerBlob.h"
#include "StreakChallengeData.h"
#include "base/JsonReader.h"
#include "game/model/MatchmakingData.h"

namespace {

// Revisions travel as JSON numbers; only whole numbers a double holds exactly are revisions.
constexpr double kLargestExactRevision = 9007199254740992.0;

bool RevisionOf(const rapidjson::Value& number, uint64_t& revision) {
    if (number.IsUint64()) {
        if (number.GetUint64() > static_cast<uint64_t>(kLargestExactRevision)) return false;
        revision = number.GetUint64();
        return true;
    }
    if (!number.IsDouble()) return false;
    const double value = number.GetDouble();
    // The truncation test also refuses NaN, which never equals itself. The range must be checked
    // before the cast, because converting a double outside the target's range is undefined.
    if (std::trunc(value) != value || value < 0 || value > kLargestExactRevision) return false;
    revision = static_cast<uint64_t>(value);
    return true;
}

bool IsFeatureString(const rapidjson::Value& entry, const char* name) {
    const auto member = entry.FindMember(name);
    return member != entry.MemberEnd() && member->value.IsString();
}

}  // namespace

IncrementalFeatureState::IncrementalFeatureState() {
    // The records come first: InitFeaturesList takes its keys from them.
    InitDataList();
    InitFeaturesList();
}

IncrementalFeatureState::~IncrementalFeatureState() = default;

void IncrementalFeatureState::InitDataList() {
    _records[SalesData::kFeatureId] = std::make_unique<SalesData>();
    _records[MatchmakingData::kFeatureId] = std::make_unique<MatchmakingData>();
    _records[NewTagData::kFeatureId] = std::make_unique<NewTagData>();
    _records[StreakChallengeData::kFeatureId] = std::make_unique<StreakChallengeData>();
    _records[RecentlyJoinedFriendsData::kFeatureId] = std::make_unique<RecentlyJoinedFriendsData>();
    _records[KDQuestEventsData::kFeatureId] = std::make_unique<KDQuestEventsData>();
}

// Gives each known id an empty text, so that GenerateJsons, which walks the texts, also writes a
// record whose entry the blob lacked. Unknown ids from an earlier read are dropped here.
void IncrementalFeatureState::InitFeaturesList() {
    _texts.clear();
    for (const auto& record : _records) _texts[record.first] = std::string();
}

IFeatureData* IncrementalFeatureState::GetFeatureData(const char* featureId) const {
    if (featureId == nullptr) return nullptr;
    const auto found = _records.find(featureId);
    return found != _records.end() ? found->second.get() : nullptr;
}

// The revision is taken before the data is looked at, so an empty blob still updates it. Bytes
// that do not parse return true, with the known texts left empty and the records unchanged.
bool IncrementalFeatureState::ReadFromBlob(const ServerBlob* blob) {
    InitFeaturesList();
    if (blob == nullptr) return false;
    _revision = static_cast<uint64_t>(blob->GetRevision());
    const auto& data = blob->GetData();
    if (data.empty()) return false;
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(reinterpret_cast<const char*>(data.data()), data.size(), document))
        return true;
    ReadEntries(document);
    return true;
}

void IncrementalFeatureState::ReadFromBlob(const ServerBlob*, const rapidjson::Value& value) {
    InitFeaturesList();
    if (!value.IsObject()) return;
    const auto revision = value.FindMember("revision");
    // A missing or unusable revision keeps the previous one, and the entries are still read.
    if (revision != value.MemberEnd()) RevisionOf(revision->value, _revision);
    const auto entries = value.FindMember("value");
    if (entries != value.MemberEnd()) ReadEntries(entries->value);
}

void IncrementalFeatureState::ReadEntries(const rapidjson::Value& entries) {
    if (!entries.IsArray()) return;
    for (const rapidjson::Value& entry : entries.GetArray()) ReadEntry(entry);
}

void IncrementalFeatureState::ReadEntry(const rapidjson::Value& entry) {
    if (!entry.IsObject() || !IsFeatureString(entry, "FeatureID") || !IsFeatureString(entry, "Data")) return;
    const rapidjson::Value& id = entry["FeatureID"];
    const rapidjson::Value& data = entry["Data"];
    const std::string featureId(id.GetString(), id.GetStringLength());
    // Stored before the record is looked up, which is how an unknown id's text survives to the
    // next write. If an id occurs twice, the later text replaces the earlier one.
    _texts[featureId].assign(data.GetString(), data.GetStringLength());
    IFeatureData* record = GetFeatureData(featureId.c_str());
    if (record == nullptr) return;
    rapidjson::Document parsed;
    // A text that is no JSON object leaves the record as it was.
    if (!cocos2d::JsonReader::parse(data.GetString(), data.GetStringLength(), parsed) || !parsed.IsObject())
        return;
    record->ReadFromObject(parsed);
}

void IncrementalFeatureState::GenerateJsons() {
    for (auto& entry : _texts) {
        IFeatureData* record = GetFeatureData(entry.first.c_str());
        // An unknown id has nothing to regenerate its text from, so the text that was read stays.
        if (record == nullptr) continue;
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        record->WriteToJSON(writer);
        writer.EndObject();
        entry.second.assign(buffer.GetString(), buffer.GetSize());
    }
}

// Data is written as a string holding JSON, not as a nested object: a record with x = 1 under id
// "a" becomes {"FeatureID":"a","Data":"{\"x\":1}"}. The map keeps the entries sorted by id.
void IncrementalFeatureState::WriteToBlob(ServerBlob* blob) {
    if (blob == nullptr) return;
    blob->SetRevision(static_cast<long long>(_revision));
    GenerateJsons();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (const auto& entry : _texts) {
        writer.StartObject();
        writer.Key("FeatureID");
        writer.String(entry.first.data(), static_cast<rapidjson::SizeType>(entry.first.size()));
        writer.Key("Data");
        writer.String(entry.second.data(), static_cast<rapidjson::SizeType>(entry.second.size()));
        writer.EndObject();
    }
    writer.EndArray();
    blob->SetData(std::string(buffer.GetString(), buffer.GetSize()));
}

void IncrementalFeatureState::SaveToBlob(ServerBlob* blob, const rapidjson::Value& value) {
    ReadFromBlob(blob, value);
    WriteToBlob(blob);
}
