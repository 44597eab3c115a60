#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace gametest {

// A player's game running in a process of its own (this test program, run as the player client),
// talked to one line at a time. Commands:
//   frames N                      N frames of 1/60 s
//   until-state S N               frames until the board is in state S, at most N
//   until-screen NAME N           frames until the screen class NAME is on top, at most N
//   tap X Y | stroke X0 Y0 X1 Y1 STEPS | text UTF-8...   input through the window, window points, y up
//   until-user N                  frames until a player is logged in, at most N
//   labels | tap-label TEXT        the texts of the visible labels; a tap on the middle of one
//   status | user                 the board state and top screen; the local user id
// Each answer starts with "ok" or "fail".
class PlayerProcess {
public:
    // Starts the client with the given environment added to this process's own.
    PlayerProcess(const std::string& program, const std::map<std::string, std::string>& env);
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    bool Running() const { return _pid > 0; }
    // The answer to one command; "fail no answer" when the client has gone.
    std::string Call(const std::string& command);
    bool Ok(const std::string& command) { return Call(command).rfind("ok", 0) == 0; }
    // Asks the client to end and waits for it; its exit status.
    int Quit();

private:
    pid_t _pid = -1;
    int _toChild = -1;
    int _fromChild = -1;
    std::string _buffer;
};

}  // namespace gametest
