#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>
#include <vector>

class ServerBlob;

// Member access shared by the records that live as JSON blobs. A member that is missing or of another
// kind is "absent"; a number the record's field cannot hold makes the whole read fail, so that a
// record is never filled with a value cut to fit.
class RecordJson {
public:
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

    // The member, or null; the value may be of any kind.
    static const rapidjson::Value* Find(const rapidjson::Value& object, const char* name);
    // A number member that is not a whole signed 32-bit value.
    static bool Int32Misfit(const rapidjson::Value& object, const char* name);
    static bool Uint32Misfit(const rapidjson::Value& object, const char* name);
    static bool Uint64Misfit(const rapidjson::Value& object, const char* name);
    // Sets the field when the member is a number (already checked to fit) or of the named kind.
    static void ReadInt(const rapidjson::Value& object, const char* name, int32_t& field);
    static void ReadUint(const rapidjson::Value& object, const char* name, uint32_t& field);
    static void ReadUint64(const rapidjson::Value& object, const char* name, uint64_t& field);
    static void ReadDouble(const rapidjson::Value& object, const char* name, double& field);
    static void ReadBool(const rapidjson::Value& object, const char* name, bool& field);
    static void ReadString(const rapidjson::Value& object, const char* name, std::string& field);

    static void WriteString(Writer& writer, const char* name, const std::string& value);
    // The blob's bytes as a document; false when they are no JSON (depth-limited reader).
    static bool Parse(const ServerBlob& blob, rapidjson::Document& document);
    static bool Parse(const std::string& text, rapidjson::Document& document);
    static void SetBlobText(ServerBlob& blob, const rapidjson::StringBuffer& buffer);
};
