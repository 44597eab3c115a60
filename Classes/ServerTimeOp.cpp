/*
 * Requests the server clock with a GET whose signed URL is built at each Execute, and expects JSON
 * back.
 */
#include "ServerTimeOp.h"

ServerTimeOp::ServerTimeOp(IRequestCallBack* callback, const void* context)
    : YondelServerOp(callback, context, ResponseJson, "ServerTime", OP_SERVER_TIME) {}

int ServerTimeOp::Execute() {
    return SendGet(YondelServer::MakeSecureSignedURL(YondelServer::MobileData,
                                                     "mobile_controller/server_time", "%s", ""));
}
