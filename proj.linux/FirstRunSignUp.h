#pragma once

#include <string>

// A first run without a stored account signs up through the login screen as a player would: taps and
// typed text reach the screens through the GL view. One step a frame, each once the screen shows what
// it needs.
//   Email  the e-mail button, "<name>@<guest mail domain>" and the name in the creation popup, Play.
//   Social the social row.
//   Guest  the e-mail button where it starts a guest login.
//   None   nothing: the player signs up by hand.
// After a logout in the same run the e-mail sign-up must not take the name of the account that just
// left (the server would ask for its password): it takes the next "<name>-<n>" after that account's own.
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
    // The name the e-mail sign-up types, given the e-mail login of the account seen in this run (empty:
    // none) and the guest mail domain.
    static std::string NameAfter(const std::string& name, const std::string& accountSeen,
                                 const std::string& mailDomain);

private:
    enum class Step { Choose, EmailField, EmailText, NameField, NameText, Play, Done };

    bool LoginScreenWaits() const;
    void Advance();

    std::string _name;
    // The e-mail login of the account this run last saw logged in.
    std::string _accountSeen;
    Way _way;
    Step _step = Step::Choose;
    bool _signedUp = false;
};
