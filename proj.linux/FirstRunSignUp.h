#pragma once

#include <string>

// Until the game has its own sign-up screens, a player's first run makes an e-mail account under the
// player's name: once the login has looked for a stored account and found none, the new-account
// path runs once with "<name>@<guest mail domain>" and the name as user name.
class FirstRunSignUp {
public:
    explicit FirstRunSignUp(std::string playerName) : _name(std::move(playerName)) {}

    // Called once a frame; signs up at most once.
    void Tick();
    bool HasSignedUp() const { return _signedUp; }

private:
    std::string _name;
    bool _sawLoginStart = false;
    bool _signedUp = false;
};
