// The login document: each game, the game list and each user record in it read, written and read
// again to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RecordRoundTrip.h"
#include "ServerBlob.h"
#include "base/JsonReader.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/RecordJson.h"
#include "game/model/UserData.h"

namespace {

// The first read takes the game from a member of the login document, the second from a blob
// holding that game alone, so both ways in must lead to the same text.
void RoundTripGame(const rapidjson::Value& member) {
    GameData first;
    ServerBlob reply("1:init_app", "");
    if (!first.ReadFromBlob(&reply, member)) return;
    GameData second;
    ServerBlob written("1:game", "");
    first.WriteToBlob(&written);
    if (!second.ReadFromBlob(&written)) __builtin_trap();
    RequireSameText(first.ToJson(), second.ToJson());
}

// processJSON takes text, so the parsed member is printed first. The first writing is not compared
// with anything: it is only read into first, and the texts of first and second, the second and
// third writings, must match. A change made by the first pass is therefore accepted, but a later
// one is not.
void RoundTripUser(const rapidjson::Value& member) {
    rapidjson::StringBuffer buffer;
    RecordJson::Writer writer(buffer);
    member.Accept(writer);
    UserData read;
    if (!read.processJSON(buffer.GetString())) return;
    UserData first;
    if (!first.processJSON(read.ToJson().c_str())) __builtin_trap();
    UserData second;
    if (!second.processJSON(first.ToJson().c_str())) __builtin_trap();
    RequireSameText(first.ToJson(), second.ToJson());
}

// The list itself sits under the "value" key; when that is absent or refused, there is nothing to
// compare.
void RoundTripList(const rapidjson::Value& gamelist) {
    const rapidjson::Value* value = RecordJson::Find(gamelist, "value");
    GameListState first;
    if (value == nullptr || !first.ReadFromJson(*value)) return;
    ServerBlob written("1:gamelist", "");
    first.WriteToBlob(&written);
    GameListState second;
    if (!second.ReadFromBlob(&written)) __builtin_trap();
    RequireSameText(first.ToJson(), second.ToJson());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(reinterpret_cast<const char*>(data), size, document)) return 0;
    // A section that is missing or not an object is skipped, and the sections after it are still
    // checked.
    if (const rapidjson::Value* games = RecordJson::Find(document, "games"); games && games->IsObject()) {
        for (const auto& game : games->GetObject()) RoundTripGame(game.value);
    }
    if (const rapidjson::Value* users = RecordJson::Find(document, "users"); users && users->IsObject()) {
        for (const auto& user : users->GetObject()) RoundTripUser(user.value);
    }
    if (const rapidjson::Value* gamelist = RecordJson::Find(document, "gamelist")) RoundTripList(*gamelist);
    return 0;
}
