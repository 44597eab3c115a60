#include "YondelServer.h"

#include <ctime>

namespace {

long long sOffset = 0;
std::function<long long()> sClock;

}  // namespace

long long YondelServer::GetNow() {
    const long long device = sClock ? sClock() : static_cast<long long>(std::time(nullptr));
    return device + sOffset;
}

void YondelServer::SetServerTimeOffset(long long seconds) {
    sOffset = seconds;
}

void YondelServer::SetClock(std::function<long long()> clock) {
    sClock = std::move(clock);
}
