#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace gametest {

// A player's game running in a process of its own (this test program, run as the player client),
// talked to one line at a time. Window points have y up. The frames run whole but draw the screen into
// one pixel (the canvas and other render textures draw as ever); `shot` draws its frame on screen.
// Commands:
//   frames N                      N frames of 1/60 s
//   until-state S N               frames until the board is in state S, at most N
//   until-screen NAME N           frames until the screen class NAME is on top, at most N
//   until-user N | until-queue N  frames until a player is logged in | the own command queue is read
//   until-label N TEXT | until-button N TEXT   frames until such a label | titled button shows
//   until-gone N TEXT             frames until no label shows TEXT any more
//   until-text N TEXT             frames until a label or a wrapped text (a popup's message) shows TEXT
//   until-replay-done N           frames until the guessing board's replay has run and ended
//   until-idle N                  frames until no request of the game is under way or waits to go again
//   until-mapped N ID             frames until the social id ID is mapped to a game account
//   tap X Y | touch down|move|up X Y | stroke X0 Y0 X1 Y1 STEPS | text UTF-8...   input through the window
//   labels | buttons              the texts of the visible labels | button titles, "|" after each
//   tap-label TEXT | tap-button TEXT | tap-done | tap-back   a tap on the middle of that node, once
//                                 it is inside the window and drawn on top there: a popup over it is
//                                 closed by its own button (said on standard error), the list holding
//                                 it dragged until it shows; else the answer names what covers it
//   tap-title settings|coins      the top title bar's right button | coin plus, likewise; answers
//                                 "ok X Y", the point tapped
//   sign-up NAME                  makes the account NAME through the login screen once it shows
//   login                         "EMAIL PASSWORD" of the account logged in
//   spell WORD                    taps the pool tiles of the word's letters in turn
//   word | track | canvas         the board's word; its drawing track (hex); the canvas (BoardProbe)
//   replay W H VW VH HEX          (referee) the track replayed on a fresh canvas of those sizes
//   games | coins | bombs | error | queue   the game records held; the coins, the bombs shown; an
//                                 error dialog shown (1/0)
//   status | user | size | shot PATH   board state and top screen; user id; frame size; one more
//                                 frame, drawn on screen, as a PNG
//   user-record                   "U JSON": the local user record as the device would store it now; U
//                                 is 1 while a change of it is not stored yet
//   reminders                     the reminders pending on the device, "NAME: TEXT|" each
//   under X Y                     what a tap there meets: the visible nodes under the point, the top
//                                 one last ("(touch)" on a widget that takes touches), then the main
//                                 screen's trays open (1/0)
//   mapped ID                     the game account the social id ID is mapped to; 0 for none
//   until-record N                frames until the player's recently-joined record is at hand
//   invite                        that record: "friends=ID:TYPE,... progress=P days=D" (days without ads)
//   invite-progress P             sets the record's friends joined towards the milestone
//   spinner | cache KEY           the loading overlay turning (1/0); "REVISION HEX" of the cached blob
//                                 or "none"
// Each answer starts with "ok" or "fail".
class PlayerProcess {
public:
    // Starts the client with the given environment added to this process's own.
    PlayerProcess(const std::string& program, const std::map<std::string, std::string>& env);
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    bool Running() const { return _pid > 0; }
    // The client's process id, for a signal that must fall at a moment the server sees (a held call).
    pid_t Pid() const { return _pid; }
    // The answer to one command; "fail no answer" when the client has gone.
    std::string Call(const std::string& command);
    bool Ok(const std::string& command) { return Call(command).rfind("ok", 0) == 0; }
    // Asks the client to end and waits for it; its exit status.
    int Quit();
    // Ends the client at once, as the system ends an app it must stop (SIGKILL), and waits for it;
    // whether that signal ended it.
    bool Kill();

private:
    pid_t _pid = -1;
    int _toChild = -1;
    int _fromChild = -1;
    std::string _buffer;
};

}  // namespace gametest
