#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class IFeatureData;
class ServerBlob;

// One player's feature blob: the records several features keep on the server in one blob, each as
// the JSON text of an entry keyed by its feature id. Texts of ids no record knows yet are kept byte
// for byte, so a blob written by another version loses nothing.
class IncrementalFeatureState {
public:
    IncrementalFeatureState();
    virtual ~IncrementalFeatureState();
    IncrementalFeatureState(const IncrementalFeatureState&) = delete;
    IncrementalFeatureState& operator=(const IncrementalFeatureState&) = delete;

    uint64_t GetOwner() const { return _owner; }
    void SetOwner(uint64_t owner) { _owner = owner; }
    uint64_t GetRevision() const { return _revision; }
    void SetRevision(uint64_t revision) { _revision = revision; }

    // The record of that id; null for an id only kept as text.
    IFeatureData* GetFeatureData(const char* featureId) const;
    const std::map<std::string, std::string>& GetFeatureTexts() const { return _texts; }

    // The stored form; false only when the blob holds no bytes.
    bool ReadFromBlob(const ServerBlob* blob);
    // The login form: {"revision", "value": [...]}.
    void ReadFromBlob(const ServerBlob* blob, const rapidjson::Value& value);
    void WriteToBlob(ServerBlob* blob);
    void SaveToBlob(ServerBlob* blob, const rapidjson::Value& value);
    void GenerateJsons();

private:
    void InitDataList();
    void InitFeaturesList();
    void ReadEntries(const rapidjson::Value& entries);
    void ReadEntry(const rapidjson::Value& entry);

    uint64_t _owner = 0;
    uint64_t _revision = 0;
    std::map<std::string, std::string> _texts;
    std::map<std::string, std::unique_ptr<IFeatureData>> _records;
};
