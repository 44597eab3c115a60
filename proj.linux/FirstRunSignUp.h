#pragma once

#include <string>

// A first run without a stored account signs up through the login screen as a player would: taps and
// typed text reach the screens through the GL view. One step a frame, each once the screen shows what
// it needs.
//   Email  the e-mail button, "<name>@<guest mail domain>" and the name in the creation popup, Play.
//   Social the social row.
//   Guest  the e-mail button where it starts a guest login.
//   None   nothing: the player signs up by hand.
class FirstRunSignUp {
public:
    enum class Way { None, Email, Social, Guest };

    FirstRunSignUp(std::string playerName, Way way) : _name(std::move(playerName)), _way(way) {}
    // The way named by CC_SIGN_UP ("email", "social", "guest", "none"); e-mail when unset and a name is
    // given, else none.
    static Way WayFromEnvironment(bool haveName);

    // Called once a frame; signs up at most once.
    void Tick();
    bool HasSignedUp() const { return _signedUp; }

private:
    enum class Step { Choose, EmailField, EmailText, NameField, NameText, Play, Done };

    bool LoginScreenWaits() const;
    void Advance();

    std::string _name;
    Way _way;
    Step _step = Step::Choose;
    bool _signedUp = false;
};
