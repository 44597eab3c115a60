#include "CommandManager.h"

#include <algorithm>
#include <cstring>

#include "EventManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameRefreshEndEvent.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "InviteManager.h"
#include "LogoutEvent.h"
#include "PendingGameCountResultEvent.h"
#include "RecentlyJoinedFriendsData.h"
#include "ServerBlob.h"
#include "UserManager.h"
#include "VGameData.h"
#include "VGameListState.h"
#include "VirusGameManager.h"
#include "YondelServer.h"
#include "base/JsonReader.h"
#include "base/Log.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/MatchmakingData.h"
#include "game/model/RecordJson.h"
#include "game/model/UserData.h"

namespace {

const char kQueueName[] = "commandqueue";

unsigned long long LocalId() {
    return GameSettings::GetMobileUserID();
}

std::unique_ptr<ServerBlob> QueueBlob(unsigned long long owner) {
    return std::make_unique<ServerBlob>(owner, "%s", kQueueName);
}

std::string Text(const rapidjson::Value& command, const char* name) {
    std::string text;
    RecordJson::ReadString(command, name, text);
    return text;
}

// A member counts only when present; ids are unsigned 64-bit numbers.
bool Id(const rapidjson::Value& command, const char* name, uint64_t& id) {
    const rapidjson::Value* member = RecordJson::Find(command, name);
    if (member == nullptr || !member->IsUint64()) return false;
    id = member->GetUint64();
    return true;
}

bool Has(const rapidjson::Value& command, const char* name) {
    return RecordJson::Find(command, name) != nullptr;
}

// The user id a game key starts with ("<owner>:game_..."); 0 when it names none. A game's key is made
// under the id of the player who made it, and he is the one who sends its "add_game".
uint64_t OwnerOfGameKey(const std::string& key) {
    const size_t colon = key.find(':');
    if (colon == 0 || colon == std::string::npos || colon > 20) return 0;
    uint64_t owner = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (key[i] < '0' || key[i] > '9') return 0;
        owner = owner * 10 + static_cast<uint64_t>(key[i] - '0');
    }
    return owner;
}

bool Names(const GameData* game, uint64_t player) {
    return game != nullptr && player != 0 &&
           (game->GetUser(1).UserID == player || game->GetUser(2).UserID == player);
}

const GameData* RecordOf(const std::string& gameId, int type) {
    if (type == CommandManager::RandomGame) return VirusGameManager::GetInstance()->GetVGameData(gameId);
    return GameDataManager::GetInstance()->GetGameData(gameId);
}

const GameListState::Entry* EntryOf(const std::string& gameId, int type) {
    GameListState* list = type == CommandManager::RandomGame
                              ? VirusGameManager::GetInstance()->GetLocalVGameList()
                              : GameListManager::GetInstance()->FindLocalGameListState();
    return list != nullptr ? list->GetEntry(gameId.c_str()) : nullptr;
}

// Whether the player takes part in the game: the local player, or one its record or its list entry names.
bool PlaysIn(const std::string& gameId, int type, uint64_t player) {
    if (player == LocalId()) return true;
    const GameListState::Entry* entry = EntryOf(gameId, type);
    return Names(RecordOf(gameId, type), player) || (entry != nullptr && entry->opponent == player);
}

// Anyone may append to the queue: a command about a game runs only when it comes from a player of that
// game. The server makes sure a line names its true sender.
bool FromPlayerOf(const rapidjson::Value& command, const std::string& type, const std::string& gameId,
                  int kind) {
    uint64_t source = 0;
    if (Id(command, "SourceUserID", source) && PlaysIn(gameId, kind, source)) return true;
    cocos2d::log("The command queue's %s of %s is skipped: its sender plays no part in the game",
                 type.c_str(), gameId.c_str());
    return false;
}

class CommandWriter {
public:
    explicit CommandWriter(const char* type) : _writer(_buffer) {
        _writer.StartObject();
        RecordJson::WriteString(_writer, "Type", type);
    }
    CommandWriter& Text(const char* name, const char* value) {
        RecordJson::WriteString(_writer, name, value != nullptr ? value : "");
        return *this;
    }
    CommandWriter& Id(const char* name, unsigned long long value) {
        _writer.Key(name);
        _writer.Uint64(value);
        return *this;
    }
    CommandWriter& Int(const char* name, int value) {
        _writer.Key(name);
        _writer.Int(value);
        return *this;
    }
    CommandWriter& Bool(const char* name, bool value) {
        _writer.Key(name);
        _writer.Bool(value);
        return *this;
    }
    std::string Done() {
        _writer.EndObject();
        return std::string(_buffer.GetString(), _buffer.GetSize());
    }

private:
    rapidjson::StringBuffer _buffer;
    RecordJson::Writer _writer;
};

}  // namespace


CommandManager* CommandManager::GetInstance() {
    static CommandManager* instance = new CommandManager();
    return instance;
}

CommandManager::CommandManager()
    : _clearing(RevisionedSaver::Owner{[this](const ServerBlob& stored) { OnCleared(stored); },
                                       [this](const ServerBlob& server) { OnClearConflict(server); },
                                       nullptr}) {
    EventManager::GetInstance()->RegisterForEvent(this, &CommandManager::OnLogoutEvent);
}

// --- Sending ---

void CommandManager::SendAddGameCommand(unsigned long long to, const char* gameId, GameTypes type,
                                        bool fromRandomQueue, const char* originGameId) {
    CommandWriter command("add_game");
    command.Text("GameID", gameId)
        .Int("GameType", type)
        .Id("SourceUserID", LocalId())
        .Bool("IsFromRandomQueue", fromRandomQueue);
    if (originGameId != nullptr) command.Text("OriginGameID", originGameId);
    SendCommand(to, command.Done());
}

void CommandManager::SendUpdateGameCommand(unsigned long long to, const char* gameId, int type) {
    SendCommand(to, CommandWriter("update_game")
                        .Text("GameID", gameId)
                        .Id("SourceUserID", LocalId())
                        .Int("GameType", type)
                        .Done());
}

void CommandManager::SendDeleteGameCommand(unsigned long long to, const char* gameId, int type) {
    SendCommand(to, CommandWriter("delete_game")
                        .Text("GameID", gameId)
                        .Id("SourceUserID", LocalId())
                        .Int("GameType", type)
                        .Done());
}

void CommandManager::SendEraseGameCommand(unsigned long long to, const char* gameId, int type) {
    SendCommand(to, CommandWriter("erase_game")
                        .Text("GameID", gameId)
                        .Id("SourceUserID", LocalId())
                        .Int("GameType", type)
                        .Done());
}

void CommandManager::SendRecentlyJoinedFriend(unsigned long long to) {
    if (to == 0 || to == LocalId()) return;
    SendCommand(to, CommandWriter("recently_joined_friend").Id("friend_id", LocalId()).Done());
}

void CommandManager::SendFriendInstalled(unsigned long long to) {
    if (to == 0 || to == LocalId()) return;
    CommandWriter command("friend_installed");
    command.Id("friend_id", LocalId()).Id("Reward", LocalId());
    // The inviter's popup names the friend who joined.
    if (const UserData* local = UserManager::GetInstance()->GetLocalUserData())
        command.Text("UserName", local->GetDisplayUserName().c_str());
    SendCommand(to, command.Done());
}

void CommandManager::SendCommand(unsigned long long to, const std::string& json) {
    _sender.Send(to, json + "\n");
}

// --- Reading the own queue ---

void CommandManager::RefreshQueue(const void* context) {
    if (_pendingQueueOperation != 0) return;
    std::unique_ptr<ServerBlob> blob = QueueBlob(LocalId());
    blob->SetRevision(_queueRevision);
    _pendingQueueOperation = YondelServer::CompareAndReadBlob(blob.release(), this, context);
}

void CommandManager::RefreshQueue(const rapidjson::Value& doc) {
    // A new login: a read of the queue the old session cut off is dropped unanswered, and must not
    // keep every later refresh from reading.
    _pendingQueueOperation = 0;
    const rapidjson::Value* queues = RecordJson::Find(doc, kQueueName);
    const rapidjson::Value* own =
        queues != nullptr ? RecordJson::Find(*queues, std::to_string(LocalId()).c_str()) : nullptr;
    const rapidjson::Value* value = own != nullptr ? RecordJson::Find(*own, "value") : nullptr;
    if (value == nullptr || !value->IsString()) return;
    const rapidjson::Value* revision = RecordJson::Find(*own, "revision");
    const long long queueRevision =
        revision != nullptr && revision->IsInt64() ? revision->GetInt64() : _queueRevision;
    _queueRevision = queueRevision;
    // A new login: the calls the old session left unanswered go again.
    _sender.ResendAll();
    const auto* bytes = reinterpret_cast<const unsigned char*>(value->GetString());
    Process(std::vector<unsigned char>(bytes, bytes + value->GetStringLength()), queueRevision);
    _loadedOnce = true;
}

void CommandManager::Callback(YondelServerOp* op, const void* context) {
    if (op == nullptr) return;
    if (op->operation == OP_CAR_BLOB || op->operation == OP_CREATE_BLOB) return OnRead(*op, context);
    if (op->operation == OP_READ_BLOB) return OnCount(*op);
}

void CommandManager::OnRead(YondelServerOp& op, const void* context) {
    _pendingQueueOperation = 0;
    if (op.result == 1 && op.blob != nullptr) {
        _queueRevision = op.revision;
        Process(op.blob->GetData(), op.revision);
        _loadedOnce = true;
        InviteManager::GetInstance()->CheckAndGrantReward();
    } else if (op.result == 3 && op.errorCode == YondelServer::ErrorRevisionMismatch && _loadedOnce) {
        // The queue is unchanged; a grant whose answer never came still goes out again with the refresh.
        InviteManager::GetInstance()->CheckAndGrantReward();
    } else if (op.result == 3 && op.errorCode == YondelServer::ErrorInvalidKey && op.blob != nullptr) {
        ServerBlob* blob = op.blob;
        op.blob = nullptr;
        CreateQueue(blob);
    }
    const auto* text = static_cast<const char*>(context);
    const bool refresh = text != nullptr && std::strcmp(text, "game_refresh") == 0;
    if (refresh && UserManager::GetInstance()->GetLocalUserData() != nullptr) {
        GameRefreshEndEvent event;
        EventManager::GetInstance()->FireEvent<GameRefreshEndEvent>(&event);
    }
}

void CommandManager::CreateQueue(ServerBlob* blob) {
    blob->SetData(std::string("\n"));
    blob->SetPermissions("everyone");
    _pendingQueueOperation = YondelServer::CreateBlob(blob, this, nullptr);
}

// Runs the complete lines after those already run (kept on disk, so that a crash or a new login runs
// none twice). A last line without its newline is not run and the queue is not cleared, so that the
// line is read again whole. The lines are marked run only once what they changed is on disk (the
// list's change is written when the batch ends): a run cut before that runs them again.
void CommandManager::Process(const std::vector<unsigned char>& data, long long revision) {
    if (data.size() <= 1) {
        _run.Emptied(LocalId(), revision);
        return;
    }
    size_t position = _run.Resume(LocalId(), data, revision);
    bool cut = false;
    size_t lastEnd = 0;
    bool ranAny = false;
    {
        // The list changes of all the lines are stored once, after the last.
        GameListManager::Batch batch;
        while (position < data.size()) {
            const auto newline = std::find(data.begin() + static_cast<long>(position), data.end(), '\n');
            if (newline == data.end()) {
                cut = true;
                break;
            }
            const size_t end = static_cast<size_t>(newline - data.begin());
            HandleCommand(std::string(data.begin() + static_cast<long>(position), newline));
            lastEnd = end;
            ranAny = true;
            position = end + 1;
        }
    }
    if (ranAny) _run.Ran(data, lastEnd);
    if (cut) {
        cocos2d::log("The command queue ends in a cut line; it is read again, not cleared");
        _reread.Schedule([this] { RefreshQueue(static_cast<const void*>(nullptr)); });
        return;
    }
    _reread.Reset();
    Update();
}

void CommandManager::Update() {
    std::unique_ptr<ServerBlob> blob = QueueBlob(LocalId());
    blob->SetRevision(_queueRevision);
    blob->SetData(std::string("\n"));
    _clearing.Save(std::move(blob));
}

void CommandManager::OnCleared(const ServerBlob& stored) {
    _queueRevision = stored.GetRevision();
    _run.Emptied(LocalId(), stored.GetRevision());
}

// Another command was appended before the clearing store: the newer queue is run from where it was.
void CommandManager::OnClearConflict(const ServerBlob& server) {
    _queueRevision = server.GetRevision();
    Process(server.GetData(), server.GetRevision());
}

// --- Running one command ---

void CommandManager::HandleCommand(const std::string& line) {
    rapidjson::Document command;
    if (line.empty() || !cocos2d::JsonReader::parse(line, command) || !command.IsObject()) return;
    const rapidjson::Value* typeMember = RecordJson::Find(command, "Type");
    if (typeMember == nullptr || !typeMember->IsString()) return;
    const std::string type = typeMember->GetString();
    const rapidjson::Value* gameType = RecordJson::Find(command, "GameType");
    const bool hasGameType = gameType != nullptr && gameType->IsInt();
    const int kind = hasGameType ? gameType->GetInt() : 0;
    if (type == "add_game") return HandleAddGame(command);
    if (type == "update_game") return HandleUpdateGame(command, kind);
    if (type == "delete_game") return HandleDeleteGame(command, kind);
    if (type == "erase_game") return HandleEraseGame(command, kind);
    uint64_t friendId = 0;
    if (type == "recently_joined_friend" && Id(command, "friend_id", friendId)) {
        if (auto* record =
                IncrementalFeatureManager::GetInstance()->FindLocalRecord<RecentlyJoinedFriendsData>())
            record->AddFriend(friendId, false);
        return;
    }
    if (type == "friend_installed" && Id(command, "friend_id", friendId) && Has(command, "UserName"))
        return InviteManager::GetInstance()->OnFriendInstalled(friendId, Text(command, "UserName"));
    if (type == "update_gamelist" && hasGameType && kind == RandomGame)
        VirusGameManager::GetInstance()->LoadVGameList(LocalId());
}

// A game is added only from the player who made it, and only when its record names him and the local
// player; a record not read yet is checked when it comes (GameDataManager).
void CommandManager::HandleAddGame(const rapidjson::Value& command) {
    uint64_t source = 0;
    if (!Has(command, "GameID") || !Id(command, "SourceUserID", source)) return;
    const std::string gameId = Text(command, "GameID");
    const rapidjson::Value* gameType = RecordJson::Find(command, "GameType");
    const int kind = gameType != nullptr && gameType->IsInt() ? gameType->GetInt() : 0;
    const GameData* known = RecordOf(gameId, kind);
    const bool knownElsewise =
        known != nullptr && known->GetRevision() > 0 && (!Names(known, source) || !Names(known, LocalId()));
    if (source == LocalId() || OwnerOfGameKey(gameId) != source || knownElsewise) {
        cocos2d::log("The command queue's add_game of %s from %llu is skipped: no game of both",
                     gameId.c_str(), static_cast<unsigned long long>(source));
        return;
    }
    const rapidjson::Value* random = RecordJson::Find(command, "IsFromRandomQueue");
    const bool fromRandom = random != nullptr && random->IsBool() && random->GetBool();
    if (fromRandom && Has(command, "OriginGameID")) LeaveMatchedSearch(Text(command, "OriginGameID"));
    if (kind == RandomGame) {
        VirusGameManager::GetInstance()->AddVGameToVGameList(gameId, source);
        return;
    }
    GameData* g = GameDataManager::GetInstance()->LoadGame(gameId.c_str(), false);
    GameListManager::GetInstance()->AddGameToLocalList(g, source, fromRandom);
    VirusGameManager::GetInstance()->RemoveVGameFromVGameList(source);
}

// The instant random search that made this game is over: its queue entry goes, and the server is told.
void CommandManager::LeaveMatchedSearch(const std::string& originGameId) {
    MatchmakingData* matchmaking = GameDataManager::GetInstance()->GetMatchMakingData();
    if (matchmaking == nullptr) return;
    const std::unique_ptr<MatchmakingData::QueueEntry> entry = matchmaking->RemoveGame(originGameId.c_str());
    if (!entry) return;
    IncrementalFeatureManager::GetInstance()->SaveLocalFeature();
    YondelServer::LeaveNoWaitRandomQueue(entry->GameId.c_str(), entry->Locale.c_str(), nullptr, nullptr);
}

void CommandManager::HandleUpdateGame(const rapidjson::Value& command, int type) {
    if (!Has(command, "GameID")) return;
    const std::string gameId = Text(command, "GameID");
    if (type == RandomGame) return LoadListedRandomGame(gameId);
    GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    GameListState::Entry* entry = list != nullptr ? list->GetEntry(gameId.c_str()) : nullptr;
    if (entry != nullptr && !entry->markedForDelete)
        GameDataManager::GetInstance()->LoadGame(gameId.c_str(), false);
}

// A random game is read again only while the list holds it unmarked.
void CommandManager::LoadListedRandomGame(const std::string& gameId) {
    VirusGameManager* viral = VirusGameManager::GetInstance();
    VGameListState* list = viral->GetLocalVGameList();
    const GameListState::Entry* entry = list != nullptr ? list->GetEntry(gameId.c_str()) : nullptr;
    if (entry != nullptr && !entry->markedForDelete) viral->LoadVGameData(gameId);
}

// A game already marked by the local player and now deleted by the opponent is erased on both sides.
// A repeat of the opponent's own deletion is no such thing and changes nothing.
void CommandManager::HandleDeleteGame(const rapidjson::Value& command, int type) {
    if (!Has(command, "GameID")) return;
    const std::string gameId = Text(command, "GameID");
    // A game not known here is erased on both sides as before: that touches none of the local games.
    const bool known = RecordOf(gameId, type) != nullptr || EntryOf(gameId, type) != nullptr;
    if (known && !FromPlayerOf(command, "delete_game", gameId, type)) return;
    if (_markedByOpponent.count(gameId) > 0) return;
    const bool marked = type == RandomGame ? VirusGameManager::GetInstance()->MarkGameForDelete(gameId)
                                           : GameListManager::GetInstance()->MarkGameForDelete(gameId);
    if (marked) {
        _markedByOpponent.insert(gameId);
        return;
    }
    SendEraseGameCommand(LocalId(), gameId.c_str(), type);
    uint64_t source = 0;
    if (Id(command, "SourceUserID", source)) SendEraseGameCommand(source, gameId.c_str(), type);
}

void CommandManager::HandleEraseGame(const rapidjson::Value& command, int type) {
    const std::string gameId = Text(command, "GameID");
    if (gameId.empty() || !FromPlayerOf(command, "erase_game", gameId, type)) return;
    if (type == RandomGame) {
        VirusGameManager::GetInstance()->EraseVGame(gameId);
        return;
    }
    if (GameListState* list = GameListManager::GetInstance()->FindLocalGameListState()) {
        list->RemoveGameFromGameList(gameId.c_str());
    }
}

// --- Counting another player's queue ---

void CommandManager::LoadAndCountPendingGames(unsigned long long user) {
    YondelServer::ReadBlob(QueueBlob(user).release(), this, nullptr);
}

void CommandManager::OnCount(YondelServerOp& op) {
    PendingCount count;
    if (op.blob != nullptr) count.owner = op.blob->GetOwnerID();
    count.abandoned = op.result == 5;
    const std::vector<unsigned char>* data = op.blob != nullptr ? &op.blob->GetData() : nullptr;
    if (op.result == 1 && data != nullptr && data->size() > 1) {
        size_t position = 1;
        while (position < data->size()) {
            const auto newline = std::find(data->begin() + static_cast<long>(position), data->end(), '\n');
            if (newline == data->end()) break;
            rapidjson::Document command;
            if (!cocos2d::JsonReader::parse(std::string(data->begin() + static_cast<long>(position), newline),
                                            command))
                break;
            position = static_cast<size_t>(newline - data->begin()) + 1;
            const rapidjson::Value* type = RecordJson::Find(command, "Type");
            if (!command.IsObject() || type == nullptr || !type->IsString()) continue;
            uint64_t source = 0;
            if (std::strcmp(type->GetString(), "add_game") == 0) count.addGames += 1;
            if (std::strcmp(type->GetString(), "delete_game") == 0 && Id(command, "SourceUserID", source))
                count.deleteSources.push_back(source);
        }
    }
    PendingGameCountResultEvent event(&count);
    EventManager::GetInstance()->FireEvent<PendingGameCountResultEvent>(&event);
}

void CommandManager::Clear() {
    _clearing.Abandon();
    _reread.Reset();
    _loadedOnce = false;
    _run.Forget();
    _queueRevision = 0;
    _markedByOpponent.clear();
}

void CommandManager::OnLogoutEvent(LogoutEvent* /*event*/) {
    Clear();
    // Commands not delivered yet belong to the account that made them, never to the next one.
    _sender.DropAll();
}
