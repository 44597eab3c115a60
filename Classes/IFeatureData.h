#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

// One record of the per-user feature blob: read from its stored object, written back as members of
// an object whose braces the feature store writes.
class IFeatureData {
public:
    virtual ~IFeatureData() = default;
    // False when the object could not be taken in (the record then holds what the reader leaves).
    virtual bool ReadFromObject(const rapidjson::Value& object) = 0;
    virtual bool WriteToJSON(rapidjson::Writer<rapidjson::StringBuffer>& writer) = 0;
};
