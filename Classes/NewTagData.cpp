/*
 * Holds the used ids in memory and moves them to and from one JSON array. The threshold is asked
 * for at each read and each query, so a changed one takes effect without rebuilding the set.
 */
#include "NewTagData.h"

#include "GameSettings.h"

namespace {

constexpr const char* kUsedNewWordIds = "UsedNewWordIds";

}  // namespace

NewTagData::NewTagData() {
    _usedNewWordIds.max_load_factor(1.0f);
}

bool NewTagData::ReadFromObject(const rapidjson::Value& object) {
    _usedNewWordIds.clear();
    if (!object.IsObject()) return false;
    if (!object.HasMember(kUsedNewWordIds)) return true;
    const rapidjson::Value& ids = object[kUsedNewWordIds];
    if (!ids.IsArray()) return true;
    const unsigned int threshold = GameSettings::GetNewWordThreshold();
    for (const rapidjson::Value& id : ids.GetArray()) {
        if (!id.IsUint()) continue;
        // With a threshold of 100, a stored 100 is dropped and 101 kept, the same strict bound as
        // in IsNewWord.
        if (id.GetUint() <= threshold) continue;
        _usedNewWordIds.insert(id.GetUint());
    }
    return true;
}

bool NewTagData::WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) {
    // Emits only a key and its array, so the caller must already have an object open in the
    // writer.
    writer.Key(kUsedNewWordIds);
    writer.StartArray();
    for (unsigned int id : _usedNewWordIds) writer.Uint(id);
    writer.EndArray();
    return true;
}

void NewTagData::AddUsedNewWordId(unsigned int id) {
    _usedNewWordIds.insert(id);
}

bool NewTagData::IsNewWord(unsigned int id) const {
    return id > GameSettings::GetNewWordThreshold() && _usedNewWordIds.count(id) == 0;
}
