#pragma once

#include <map>
#include <string>

// The first attribution service's options: the app token and one event token per event name.
class AdjustOptions {
public:
    explicit AdjustOptions(std::string appToken) : _appToken(std::move(appToken)) {}

    const std::string& GetAppToken() const { return _appToken; }
    bool GetEventBufferingEnabled() const { return _eventBuffering; }
    void SetEventBufferingEnabled(bool enabled) { _eventBuffering = enabled; }
    // Keeps the first token of a name; a second one is logged as an error and ignored.
    void AddEvent(const std::string& name, const std::string& token);
    // Empty for a name without a token.
    std::string GetEventToken(const std::string& name) const;

private:
    std::string _appToken;
    bool _eventBuffering = false;
    std::map<std::string, std::string> _events;
};
