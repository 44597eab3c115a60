/*
 * Posts the running game count to the server as a small JSON body. The body is fixed in the
 * constructor, while the session ID goes into the signed URL when Execute runs.
 */
#include "HeartbeatOp.h"

#include "ServerCallText.h"

HeartbeatOp::HeartbeatOp(IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "Heartbeat", OP_HEARTBEAT) {
    const auto& activeGames = YondelServer::GetLinks().activeGames;
    // With no activeGames link set the count is 0; with three games the body holds gc 3 and v_gc
    // 0.
    const long long games = activeGames ? activeGames() : 0;
    _body = ServerCallText::Json([games](ServerCallText::JsonWriter& writer) {
        writer.StartObject();
        writer.Key("gc");
        writer.Int64(games);
        writer.Key("v_gc");
        writer.Int64(0);
        writer.EndObject();
    });
}

int HeartbeatOp::Execute() {
    return SendPost(YondelServer::MakeSecureSignedURL(YondelServer::Main, "mobile_controller/v_hb_strike",
                                                      "session_id=%s", ServerCallText::SessionID().c_str()),
                    _body);
}

int YondelServer::RequestHeartbeat(IRequestCallBack* callback, const void* context) {
    return ServerCallText::Start<HeartbeatOp>(callback, context);
}
