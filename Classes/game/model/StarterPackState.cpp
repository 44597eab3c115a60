#include "game/model/StarterPackState.h"

namespace {

constexpr char kUsers[] = "SP_Users";
constexpr char kLastSeen[] = "SP_LastSeen";
constexpr char kTurns[] = "SP_Turns";

}  // namespace

StarterPackState::Links& StarterPackState::GetLinks() {
    static Links links;
    return links;
}

StarterPackState::StarterPackState(bool ask) {
    if (ask && GetLinks().queryIsPayer) GetLinks().queryIsPayer(this);
}

bool StarterPackState::Fits(const rapidjson::Value& record) {
    const rapidjson::Value* lastSeen = RecordJson::Find(record, kLastSeen);
    if (lastSeen != nullptr && lastSeen->IsNumber() && !lastSeen->IsInt64()) return false;
    return !RecordJson::Int32Misfit(record, kTurns);
}

void StarterPackState::JSONRead(const rapidjson::Value& record) {
    const rapidjson::Value* users = RecordJson::Find(record, kUsers);
    m_users = users != nullptr && users->IsString() ? std::string(users->GetString(), users->GetStringLength()) : "";
    const rapidjson::Value* lastSeen = RecordJson::Find(record, kLastSeen);
    m_lastSeen = lastSeen != nullptr && lastSeen->IsInt64() ? lastSeen->GetInt64() : 0;
    m_turns = 0;
    RecordJson::ReadInt(record, kTurns, m_turns);
}

void StarterPackState::JSONWrite(RecordJson::Writer& writer) const {
    // The opponents only matter until the offer was first shown.
    if (m_lastSeen == 0) RecordJson::WriteString(writer, kUsers, m_users);
    writer.Key(kLastSeen);
    writer.Int64(m_lastSeen);
    writer.Key(kTurns);
    writer.Int(m_turns);
}
