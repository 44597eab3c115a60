#include "game/model/StarterPackState.h"

#include <climits>

#include "EventManager.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "LocalNotificationManager.h"
#include "LogoutEvent.h"
#include "ReloginEvent.h"
#include "UserManager.h"
#include "YondelServer.h"
#include "YondelServerOp.h"
#include "game/model/GameData.h"
#include "game/model/UserData.h"

namespace {

constexpr char kUsers[] = "SP_Users";
constexpr char kLastSeen[] = "SP_LastSeen";
constexpr char kTurns[] = "SP_Turns";
constexpr int kTurnsBeforeFirstOffer = 4;

// The handle of the payer question out, 0 when none is.
int& PendingPayerQuery() {
    static int handle = 0;
    return handle;
}

// The payer question's requester lives as long as the process: a record freed before the answer
// (a logout) leaves no requester behind.
class PayerQueryReply : public IRequestCallBack {
public:
    PayerQueryReply() {
        EventManager::GetInstance()->RegisterForEvent(this, &PayerQueryReply::OnLogout);
        EventManager::GetInstance()->RegisterForEvent(this, &PayerQueryReply::OnRelogin);
    }
    void Callback(YondelServerOp* op, const void* context) override {
        StarterPackState::Callback(op, context);
    }
    // A session that ended takes its question with it (a call ended by a new login has no answer).
    void OnLogout(LogoutEvent*) { StarterPackState::ForgetPayerQuery(); }
    void OnRelogin(ReloginEvent*) { StarterPackState::ForgetPayerQuery(); }
};

PayerQueryReply& PayerReply() {
    static PayerQueryReply reply;
    return reply;
}

}  // namespace

StarterPackState::StarterPackState(bool ask) {
    if (!ask || PendingPayerQuery() != 0) return;
    PendingPayerQuery() = YondelServer::Query("IsPayer", &PayerReply(), nullptr);
}

bool StarterPackState::IsPayerQueryPending() {
    return PendingPayerQuery() != 0;
}

void StarterPackState::ForgetPayerQuery() {
    PendingPayerQuery() = 0;
}

void StarterPackState::Callback(YondelServerOp* op, const void*) {
    if (op == nullptr || op->operation != OP_QUERY) return;
    // Every end clears the question, an answer lost on the way too, so that the next login asks again.
    PendingPayerQuery() = 0;
    if (op->result != 1) return;
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    if (local == nullptr) return;
    const rapidjson::Value* paid =
        op->reply.IsObject() ? RecordJson::Find(op->reply, "LastPaidTimeStamp") : nullptr;
    local->SetLastPaidTimeStamp(paid != nullptr && paid->IsInt64() ? paid->GetInt64() : 0);
}

bool StarterPackState::Fits(const rapidjson::Value& record) {
    const rapidjson::Value* lastSeen = RecordJson::Find(record, kLastSeen);
    if (lastSeen != nullptr && lastSeen->IsNumber() && !lastSeen->IsInt64()) return false;
    return !RecordJson::Int32Misfit(record, kTurns);
}

void StarterPackState::JSONRead(const rapidjson::Value& record) {
    const rapidjson::Value* users = RecordJson::Find(record, kUsers);
    m_users = users != nullptr && users->IsString()
                  ? std::string(users->GetString(), users->GetStringLength())
                  : "";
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

bool StarterPackState::CanShow() {
    if (!LocalNotificationManager::IsStarterPackEnabled()) return false;
    return GameSettings::GetIsFreeVersion() || LocalNotificationManager::IsStarterPackEnabled_PaidSKU();
}

bool StarterPackState::HasTwoDistinctUsers(const std::string& id) const {
    if (id.empty()) return false;
    int found = 0;
    size_t start = 0;
    // Whole "id:" entries only: 12 is not counted inside "112:".
    while (start < m_users.size()) {
        size_t end = m_users.find(':', start);
        if (end == std::string::npos) end = m_users.size();
        if (m_users.compare(start, end - start, id) == 0 && ++found >= 2) return true;
        start = end + 1;
    }
    return false;
}

void StarterPackState::IncrementTurn() {
    if (!CanShow()) return;
    GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
    if (game == nullptr) return;
    UserData* opponent = game->GetNonLocalPlayer();
    if (opponent == nullptr) return;
    if (m_turns == INT_MAX) return;
    if (m_lastSeen != 0) {
        ++m_turns;
        return;
    }
    const std::string id = std::to_string(opponent->GetUserID());
    if (HasTwoDistinctUsers(id)) return;
    m_users += id + ":";
    ++m_turns;
    UserManager::GetInstance()->SaveLocalUser();
}

bool StarterPackState::ShouldShow() {
    if (!CanShow()) return false;
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    if (local == nullptr || local->GetLastPaidTime() != 0) return false;
    const int32_t now = static_cast<int32_t>(YondelServer::GetNow());
    if (m_lastSeen == 0) {
        if (m_turns < kTurnsBeforeFirstOffer) return false;
    } else {
        // A last showing in the future (a clock set back) counts as just now.
        const int64_t elapsed = static_cast<int64_t>(now) - m_lastSeen;
        if (elapsed <= LocalNotificationManager::StarterPackGetNextPopupTime() &&
            m_turns < LocalNotificationManager::StarterPackGetNextPopupTurns()) {
            return false;
        }
    }
    m_turns = 0;
    m_lastSeen = now;
    m_users.clear();
    UserManager::GetInstance()->SaveLocalUser();
    return true;
}
