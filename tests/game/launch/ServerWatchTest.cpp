#include "ServerWatch.h"

#include <gtest/gtest.h>

#include <string>

#include "NetworkInfo.h"

namespace {

// The server's absence is the device's: offline while it does not answer, back on the connection the
// device had once it answers again. A device set to no network is left alone.
TEST(ServerWatchTest, TheServersAbsenceIsTheNetworksAndItsReturnBringsTheConnectionBack) {
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_CELLULAR);
    bool answering = true;
    {
        ServerWatch watch("http://127.0.0.1:1/", [&answering](const std::string&) { return answering; });
        watch.Look();
        EXPECT_EQ(NetworkInfo::GetConnectionType(), NetworkInfo::CONNECTION_CELLULAR);
        answering = false;
        watch.Look();
        EXPECT_EQ(NetworkInfo::GetConnectionType(), NetworkInfo::CONNECTION_NONE);
        watch.Look();
        EXPECT_EQ(NetworkInfo::GetConnectionType(), NetworkInfo::CONNECTION_NONE);
        answering = true;
        watch.Look();
        EXPECT_EQ(NetworkInfo::GetConnectionType(), NetworkInfo::CONNECTION_CELLULAR);
    }
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
}

}  // namespace
