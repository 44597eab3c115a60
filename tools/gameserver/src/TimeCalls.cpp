/*
 * Answers a signed GET for the server time with the call's own clock, call.now.
 */
#include "GameServer.h"

namespace gameserver {

void AddTimeCalls(GameServer& server) {
    server.AddCall("mobile_controller/server_time", Method::Get, Form::Signed, ReplyKind::Json,
                   [](Call& call) { return Envelope().Set("ts", call.now).ToReply(); });
}

}  // namespace gameserver
