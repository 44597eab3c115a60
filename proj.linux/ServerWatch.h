#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "NetworkInfo.h"

// A game that plays on another game's server (`make run PLAYER=2` on player 1's) loses it when that game
// ends. On the desktop that server is all the network there is: while it does not answer, the game is
// offline and shows the offline overlay, as without a network; once it answers again the game is back
// on the connection it had. One look every NetworkInfo::kProbeSeconds, on a thread of its own.
class ServerWatch {
public:
    using Reachable = std::function<bool(const std::string& url)>;

    ServerWatch(std::string url, Reachable reachable);
    // Stops the looks; no change is reported after it returns.
    ~ServerWatch();
    ServerWatch(const ServerWatch&) = delete;
    ServerWatch& operator=(const ServerWatch&) = delete;

    // One look, reporting a change of the server's presence as a change of the connection.
    void Look();
    // Starts looking on the thread.
    void Start();

private:
    void Run();

    std::string _url;
    Reachable _reachable;
    // The connection the device had when the watch began; the one it goes back to.
    NetworkInfo::ConnectionTypes _online;
    bool _answering = true;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::thread _thread;
};
