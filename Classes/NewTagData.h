#pragma once

#include <unordered_set>

#include "IFeatureData.h"

// The new words the player has already been shown, so that a word carries the new-word tag only the
// first time it is offered. Only ids above the configured threshold count as new; stored ids at or
// below it are dropped whenever the record is read.
class NewTagData : public IFeatureData {
public:
    static constexpr const char* kFeatureId = "NewTag";

    NewTagData();
    ~NewTagData() override = default;

    bool ReadFromObject(const rapidjson::Value& object) override;
    bool WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) override;

    void AddUsedNewWordId(unsigned int id);
    bool IsNewWord(unsigned int id) const;

    const std::unordered_set<unsigned int>& GetUsedNewWordIds() const { return _usedNewWordIds; }

private:
    std::unordered_set<unsigned int> _usedNewWordIds;
};
