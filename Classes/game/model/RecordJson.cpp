/*
 * Reads typed members out of parsed JSON and writes records back as blob text. A reader first
 * parses the blob, then runs the misfit checks over the members it needs, and then makes the Read
 * calls, which leave a field untouched when its member is absent. The caller therefore sets the
 * default beforehand.
 */
#include "game/model/RecordJson.h"

#include "ServerBlob.h"
#include "base/JsonReader.h"

const rapidjson::Value* RecordJson::Find(const rapidjson::Value& object, const char* name) {
    // RapidJSON's FindMember asserts on a value that is no object, so a nested member of the wrong
    // kind ends here as absent.
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

bool RecordJson::Int32Misfit(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* member = Find(object, name);
    // Only numbers can misfit: 3000000000 and 1.5 do, while the text "12" or a missing member
    // passes and is later read as absent.
    return member != nullptr && member->IsNumber() && !member->IsInt();
}

bool RecordJson::Uint32Misfit(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* member = Find(object, name);
    return member != nullptr && member->IsNumber() && !member->IsUint();
}

bool RecordJson::Uint64Misfit(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* member = Find(object, name);
    return member != nullptr && member->IsNumber() && !member->IsUint64();
}

void RecordJson::ReadInt(const rapidjson::Value& object, const char* name, int32_t& field) {
    const rapidjson::Value* member = Find(object, name);
    if (member != nullptr && member->IsInt()) field = member->GetInt();
}

void RecordJson::ReadUint(const rapidjson::Value& object, const char* name, uint32_t& field) {
    const rapidjson::Value* member = Find(object, name);
    if (member != nullptr && member->IsUint()) field = member->GetUint();
}

void RecordJson::ReadUint64(const rapidjson::Value& object, const char* name, uint64_t& field) {
    const rapidjson::Value* member = Find(object, name);
    if (member != nullptr && member->IsUint64()) field = member->GetUint64();
}

void RecordJson::ReadDouble(const rapidjson::Value& object, const char* name, double& field) {
    const rapidjson::Value* member = Find(object, name);
    // Whole numbers are accepted too: 5 becomes 5.0. There is no misfit check for doubles.
    if (member != nullptr && member->IsNumber()) field = member->GetDouble();
}

void RecordJson::ReadBool(const rapidjson::Value& object, const char* name, bool& field) {
    const rapidjson::Value* member = Find(object, name);
    if (member != nullptr && member->IsBool()) field = member->GetBool();
}

void RecordJson::ReadString(const rapidjson::Value& object, const char* name, std::string& field) {
    const rapidjson::Value* member = Find(object, name);
    // The explicit length keeps text with a zero character inside whole.
    if (member != nullptr && member->IsString()) field.assign(member->GetString(), member->GetStringLength());
}

void RecordJson::WriteString(Writer& writer, const char* name, const std::string& value) {
    writer.Key(name);
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

bool RecordJson::Parse(const ServerBlob& blob, rapidjson::Document& document) {
    const auto& data = blob.GetData();
    // The size goes along because nothing here ends the bytes with a zero.
    return cocos2d::JsonReader::parse(reinterpret_cast<const char*>(data.data()), data.size(), document);
}

bool RecordJson::Parse(const std::string& text, rapidjson::Document& document) {
    return cocos2d::JsonReader::parse(text, document);
}

void RecordJson::SetBlobText(ServerBlob& blob, const rapidjson::StringBuffer& buffer) {
    blob.SetData(buffer.GetString(), static_cast<int>(buffer.GetSize()));
}
