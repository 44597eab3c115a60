#pragma once

#include "YondelServerOp.h"

// The server's clock, asked with a signed call to the mobile-data service; the reply's "ts" is the
// server time in seconds, which the login sequence hands to YondelServer::SetServerTime.
class ServerTimeOp : public YondelServerOp {
public:
    ServerTimeOp(IRequestCallBack* callback, const void* context);
    int Execute() override;
};
