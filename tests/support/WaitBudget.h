#pragma once

// How long a test waits on something another thread or process does: the one budget every fixture's
// wait takes, and the moment a scripted frame gives a reply that is out before it goes on.
//
// Time in the game is scripted frames; what other threads and the loopback server do takes wall-clock
// time, which a loaded machine (a CI runner sharing its cores) stretches many times over. A wait on
// such work ends when its condition holds, and gives up only after kWaitBudget, which no healthy run
// comes near: the budget keeps a hung run from hanging the program, it never times a result.
//
//   EXPECT_TRUE(cctest::waitUntil([&] { return server.received() > 0; }));
//   auto reply = cctest::retried([&] { return client.Get(path); });   // a loopback call of a fixture

#include <chrono>
#include <thread>
#include <utility>

namespace cctest {

inline constexpr std::chrono::seconds kWaitBudget{180};
// What a frame gives a reply out on the network thread before it runs: a loopback reply takes well
// under a millisecond on an idle machine, many on a loaded one; a call the server holds on purpose still
// spans frames.
inline constexpr std::chrono::milliseconds kReplyMoment{50};

// Polls the condition until it holds or the budget has passed; whether it holds.
template <typename Done>
bool waitUntil(Done done, std::chrono::milliseconds budget = kWaitBudget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// A fixture's own call to a loopback server (making an account, reading a record), made again while it
// gets no reply (a refused connection, a reply lost on a loaded machine) until the budget has passed:
// the fixture's set-up is not what the test checks. The call returns something that tests false
// without a reply (an httplib result); the last answer is returned.
template <typename Call>
auto retried(Call call, std::chrono::milliseconds budget = kWaitBudget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    auto answer = call();
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        answer = call();
    }
    return answer;
}

}  // namespace cctest
