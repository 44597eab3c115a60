/*
 * Turns the timed mode's board and reward requests into signed URLs on the main server. An entry
 * function at the end starts an operation, whose Execute formats the query from the copies its
 * constructor made and passes the URL to SendGet or SendPost. The score update and the player
 * count go out as GET, while reading a board and claiming a milestone carry a body and use POST.
 * In an Execute the arguments must follow the placeholders of the format string in number, order
 * and type.
 */
#include "LeaderboardOps.h"

#include "BlitzquizManager.h"
#include "ServerCallText.h"

using ServerCallText::Escaped;
using ServerCallText::Start;

namespace {

// A null id becomes an empty string, since building a std::string from a null pointer is undefined
// behaviour. The constructors below pass their ids through here before storing them.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

// The timed mode's version, sent with every leaderboard call.
int Version() {
    return BlitzquizManager::GetVersion();
}

}  // namespace

// The parameters have the same names as the fields. In an initializer such as wcId(Text(wcId)) the
// outer name is the field and the inner one the parameter.
UpdateChallengeLeaderBoardOp::UpdateChallengeLeaderBoardOp(const char* wcId, const char* mcId,
                                                           const char* allTimeId, unsigned wcs, unsigned mcd,
                                                           unsigned ad, const char* gcId, unsigned gcs,
                                                           bool timerEnabled, IRequestCallBack* callback,
                                                           const void* context)
    : YondelServerOp(callback, context, ResponseJson, "UpdateChallengeLeaderBoard",
                     OP_UPDATE_CHALLENGE_LEADERBOARD),
      wcId(Text(wcId)),
      mcId(Text(mcId)),
      allTimeId(Text(allTimeId)),
      wcs(wcs),
      mcd(mcd),
      ad(ad),
      gcId(Text(gcId)),
      gcs(gcs),
      timerEnabled(timerEnabled) {}

int UpdateChallengeLeaderBoardOp::Execute() {
    // SessionID and Escaped return temporaries that live until this whole return statement ends,
    // so their c_str pointers hold while the URL is formatted. Keeping such a pointer in a
    // variable first would leave it dangling. The unsigned numbers are cast to match %d, and
    // timerEnabled goes out as 1 or 0.
    return SendGet(YondelServer::MakeSecureSignedURL(
        YondelServer::Main, "mobile_controller/update_leader_board",
        "session_id=%s&wc_id=%s&mc_id=%s&alltime_id=%s&wcs=%d&mcd=%d&ad=%d&gc_id=%s&gcs=%d&timer_enabled=%d&"
        "version=%d",
        ServerCallText::SessionID().c_str(), Escaped(wcId).c_str(), Escaped(mcId).c_str(),
        Escaped(allTimeId).c_str(), static_cast<int>(wcs), static_cast<int>(mcd), static_cast<int>(ad),
        Escaped(gcId).c_str(), static_cast<int>(gcs), timerEnabled ? 1 : 0, Version()));
}

GetChallengeLeaderBoardOp::GetChallengeLeaderBoardOp(const char* lbId, std::vector<unsigned char> body,
                                                     YondelServer::LeaderboardMode mode, bool flag,
                                                     IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "GetChallengeLeaderBoard", OP_GET_CHALLENGE_LEADERBOARD),
      lbId(Text(lbId)),
      mode(mode),
      flag(flag),
      _body(std::move(body)) {}

int GetChallengeLeaderBoardOp::Execute() {
    // The board id is part of the signed query; the body is handed to SendPost beside the URL.
    return SendPost(YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/get_leader_board",
                                                      "session_id=%s&lb_id=%s&version=%d",
                                                      ServerCallText::SessionID().c_str(), Escaped(lbId).c_str(),
                                                      Version()),
                    _body);
}

GetChallengePlayerCountOp::GetChallengePlayerCountOp(const char* lbId, IRequestCallBack* callback,
                                                     const void* context)
    : YondelServerOp(callback, context, ResponseJson, "GetChallengePlayerCount", OP_GET_CHALLENGE_PLAYER_COUNT),
      lbId(Text(lbId)) {}

int GetChallengePlayerCountOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedURL(
        YondelServer::Main, "mobile_controller/count_players_challenge_started", "session_id=%s&lb_id=%s&version=%d",
        ServerCallText::SessionID().c_str(), Escaped(lbId).c_str(), Version()));
}

GrantChallengeMilestoneRewardOp::GrantChallengeMilestoneRewardOp(const char* msId,
                                                                 const std::vector<unsigned char>& body,
                                                                 IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "GrantChallengeMilestoneReward",
                     OP_GRANT_CHALLENGE_MILESTONE_REWARD),
      msId(Text(msId)),
      body(body) {}

int GrantChallengeMilestoneRewardOp::Execute() {
    // Unlike the three operations above, this query carries no version, just the session and the
    // milestone id.
    return SendPost(YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/grant_challenge_reward",
                                                      "session_id=%s&ms_id=%s", ServerCallText::SessionID().c_str(),
                                                      Escaped(msId).c_str()),
                    body);
}

// --- Entry operations ---

int YondelServer::UpdateChallengeLeaderBoard(const char* wcId, const char* mcId, const char* allTimeId,
                                             unsigned wcs, unsigned mcd, unsigned ad, const char* gcId,
                                             unsigned gcs, bool timerEnabled, IRequestCallBack* callback,
                                             const void* context) {
    return Start<UpdateChallengeLeaderBoardOp>(wcId, mcId, allTimeId, wcs, mcd, ad, gcId, gcs, timerEnabled,
                                               callback, context);
}
int YondelServer::GetChallengeLeaderBoard(const char* lbId, std::vector<unsigned char> body, LeaderboardMode mode,
                                          bool flag, IRequestCallBack* callback, const void* context) {
    // The vector is moved through the constructor into _body, so the bytes are not copied again on
    // the way. That is why the operation is created here by hand.
    auto* op = new GetChallengeLeaderBoardOp(lbId, std::move(body), mode, flag, callback, context);
    return op->Execute();
}
int YondelServer::GetChallengePlayerCount(const char* lbId, IRequestCallBack* callback, const void* context) {
    return Start<GetChallengePlayerCountOp>(lbId, callback, context);
}
int YondelServer::GrantChallengeMilestoneReward(const char* msId, const std::vector<unsigned char>& body,
                                                IRequestCallBack* callback, const void* context) {
    // The operation copies body, so the caller may change or free its own vector once this
    // returns.
    auto* op = new GrantChallengeMilestoneRewardOp(msId, body, callback, context);
    return op->Execute();
}
