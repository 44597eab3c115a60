/*
 * Reads, writes and edits the queue of waiting random games together with the id of an available
 * game. Reading checks each element before converting it: an incomplete element is skipped, but a
 * complete one with an unfit value empties the whole record and fails the read. The number helpers
 * work in pairs, a range check first and the conversion after it.
 */
#include "game/model/MatchmakingData.h"

#include <algorithm>
#include <cmath>

namespace {

// Unsigned 64-bit members may carry a fraction, which is dropped; anything outside the range is no
// time of this record.
bool Uint64NumberFits(const rapidjson::Value& value) {
    if (value.IsUint64()) return true;
    // Negative integers end here, being neither unsigned nor double.
    if (!value.IsDouble()) return false;
    const double whole = std::trunc(value.GetDouble());
    // The bound is 2 to the power 64 and is exclusive, since the largest uint64_t has no exact
    // double. A value of -0.5 truncates to zero and passes.
    return whole >= 0 && whole < 18446744073709551616.0;
}

// Call only after Uint64NumberFits: converting a double outside the range is undefined.
uint64_t Uint64Of(const rapidjson::Value& value) {
    return value.IsUint64() ? value.GetUint64() : static_cast<uint64_t>(std::trunc(value.GetDouble()));
}

bool Int32NumberFits(const rapidjson::Value& value) {
    if (value.IsInt()) return true;
    if (!value.IsDouble()) return false;
    const double whole = std::trunc(value.GetDouble());
    // The fraction is dropped before the test, so 2147483647.5 still fits.
    return whole >= -2147483648.0 && whole <= 2147483647.0;
}

bool Complete(const rapidjson::Value& element) {
    return element.IsObject() && element.HasMember("GameId") && element.HasMember("TimeStamp") &&
           element.HasMember("Locale");
}

}  // namespace

MatchmakingData::~MatchmakingData() = default;

void MatchmakingData::Clear() {
    _entries.clear();
    AvailableGameId.clear();
}

// Needs an element that passed Complete, because rapidjson's operator[] requires the member to
// exist. The two retry members may be absent, but when present they must fit.
bool MatchmakingData::EntryFits(const rapidjson::Value& element) {
    if (!element["GameId"].IsString() || !element["Locale"].IsString()) return false;
    if (!Uint64NumberFits(element["TimeStamp"])) return false;
    const rapidjson::Value* retries = RecordJson::Find(element, "RetryCount");
    if (retries != nullptr && !Int32NumberFits(*retries)) return false;
    const rapidjson::Value* retried = RecordJson::Find(element, "RetryTimeStamp");
    return retried == nullptr || Uint64NumberFits(*retried);
}

bool MatchmakingData::ReadFromObject(const rapidjson::Value& v) {
    // Old entries go first, so a failed read leaves an empty record rather than the earlier one.
    Clear();
    if (!v.IsObject()) return false;
    const rapidjson::Value* queue = RecordJson::Find(v, "QueueEntries");
    // A missing queue, or one that is no array, reads as an empty queue and is not a failure.
    if (queue != nullptr && queue->IsArray()) {
        for (const auto& element : queue->GetArray()) {
            if (!Complete(element)) continue;
            if (!EntryFits(element)) return Clear(), false;
            auto entry = std::make_unique<QueueEntry>();
            entry->GameId.assign(element["GameId"].GetString(), element["GameId"].GetStringLength());
            entry->TimeStamp = Uint64Of(element["TimeStamp"]);
            entry->Locale.assign(element["Locale"].GetString(), element["Locale"].GetStringLength());
            const rapidjson::Value* retries = RecordJson::Find(element, "RetryCount");
            if (retries != nullptr)
                entry->RetryCount = static_cast<int32_t>(std::trunc(retries->GetDouble()));
            const rapidjson::Value* retried = RecordJson::Find(element, "RetryTimeStamp");
            if (retried != nullptr) entry->RetryTimeStamp = Uint64Of(*retried);
            _entries.push_back(std::move(entry));
        }
    }
    const rapidjson::Value* available = RecordJson::Find(v, "AvailableGameId");
    // A missing id is fine and stays empty; one of another type also discards the entries read
    // above.
    if (available != nullptr && !available->IsString()) return Clear(), false;
    if (available != nullptr) AvailableGameId.assign(available->GetString(), available->GetStringLength());
    return true;
}

bool MatchmakingData::WriteToJSON(RecordJson::Writer& w) {
    w.Key("QueueEntries");
    w.StartArray();
    for (const auto& entry : _entries) {
        w.StartObject();
        RecordJson::WriteString(w, "GameId", entry->GameId);
        w.Key("TimeStamp");
        w.Uint64(entry->TimeStamp);
        RecordJson::WriteString(w, "Locale", entry->Locale);
        w.Key("RetryCount");
        w.Int(entry->RetryCount);
        w.Key("RetryTimeStamp");
        w.Uint64(entry->RetryTimeStamp);
        w.EndObject();
    }
    w.EndArray();
    RecordJson::WriteString(w, "AvailableGameId", AvailableGameId);
    return true;
}

// Further entries with the same id stay queued, and the order of the rest is kept.
std::unique_ptr<MatchmakingData::QueueEntry> MatchmakingData::RemoveGame(const char* gameId) {
    if (gameId == nullptr) return nullptr;
    const auto found = std::find_if(_entries.begin(), _entries.end(),
                                    [gameId](const auto& entry) { return entry->GameId == gameId; });
    if (found == _entries.end()) return nullptr;
    // Ownership is moved out before the erase, which would otherwise destroy the entry.
    std::unique_ptr<QueueEntry> entry = std::move(*found);
    _entries.erase(found);
    return entry;
}
