#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BlitzquizManager.h"
#include "LoginFixture.h"

namespace gametest {

// A player logged in on the loopback server, which offers a weekly challenge of ten drawings (drawing n
// rewards n coins up to 9; a milestone of 2 bombs at drawing 5; ads every 3 on [2, 30]). The manager's
// worker jobs wait in a queue until the test runs them.
class BlitzquizFixture : public LoginFixture {
public:
    static constexpr uint64_t kArtist = 900001;
    static std::string DrawingKey(int number) {
        return std::to_string(kArtist) + ":drawing_wc" + std::to_string(number);
    }

protected:
    // The challenge's weekly drawings.
    virtual int DrawingCount() const { return 10; }

    void Configure(gameserver::Options& options) override;
    void SetUp() override;
    void TearDown() override;

    static BlitzquizManager* Manager() { return BlitzquizManager::GetInstance(); }
    // The drawings host's route, as faults name it.
    static std::string DrawingsRoute() {
        return std::string(gameserver::kDrawingsBasePath) + "/([^/]+)/([^/]+)";
    }
    static std::string Word(int number) {
        return std::string("WQ") + static_cast<char>('A' + (number - 1) / 26) +
               static_cast<char>('A' + (number - 1) % 26);
    }

    // Runs the queued jobs (and those they queue), each on a thread of its own, results on this one.
    void RunJobs();
    size_t QueuedJobs() const { return jobs.size(); }
    // The run started and the first drawing shown, jobs run and replies in.
    void StartRun();
    // What the board does once the drawing shown is solved after the seconds, then the step after the
    // result scene.
    void Solve(unsigned seconds);
    void Next();
    // The word of the track the board replayed last, copied when told a drawing is ready ("" before any).
    std::string ShownWord() const { return shownWords.empty() ? "" : shownWords.back(); }
    // The word of the track in the slot for the drawing shown now; empty when none is there.
    std::string SlotWord() const;
    int Metric(const char* name) const;
    // What the server holds.
    long long CoinsOnServer();
    long long BombsOnServer();
    std::string ServerUserRecord();
    int ServerMetric(const char* name);
    // The rows of a board as the server sends them to this player.
    std::string BoardOnServer(const std::string& id);
    int Downloads(const std::string& key);

    Account account;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> jobs;
    std::vector<std::string> shownWords;
    int completedNotices = 0;
    cocos2d::Ref* observer = nullptr;
};

}  // namespace gametest
