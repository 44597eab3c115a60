/*
 * Run sleeps on the condition variable for one probe interval at a time and calls Look after it,
 * which passes on changes of the server's answer rather than repeated results; the destructor
 * raises the stop flag, wakes the thread and joins it.
 */
#include "ServerWatch.h"

#include <chrono>
#include <utility>

#include "base/Log.h"

ServerWatch::ServerWatch(std::string url, Reachable reachable)
    : _url(std::move(url)), _reachable(std::move(reachable)), _online(NetworkInfo::GetConnectionType()) {}

ServerWatch::~ServerWatch() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
}

void ServerWatch::Start() {
    // A device set to have no network stays without one, server or not.
    if (_online == NetworkInfo::CONNECTION_NONE || _thread.joinable()) return;
    _thread = std::thread([this] { Run(); });
}

void ServerWatch::Look() {
    const bool answering = _reachable(_url);
    if (answering == _answering) return;
    _answering = answering;
    if (answering) {
        cocos2d::log("The game server at %s answers again", _url.c_str());
    } else {
        cocos2d::log("The game server at %s does not answer: the game is offline until it does",
                     _url.c_str());
    }
    NetworkInfo::SetConnectionType(answering ? _online : NetworkInfo::CONNECTION_NONE);
}

void ServerWatch::Run() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stop) {
        _wake.wait_for(lock, std::chrono::seconds(NetworkInfo::kProbeSeconds), [this] { return _stop; });
        if (_stop) return;
        // Released during the probe so that the destructor can set the flag meanwhile; its join
        // still waits for that probe to finish.
        lock.unlock();
        Look();
        lock.lock();
    }
}
