#pragma once

// Changes to the process's environment made by tests. libcurl reads variables (the proxies, the
// resolver's) on the HTTP client's network thread while a transfer runs, and a variable added meanwhile
// may move the table it reads: so every change waits until no request of the client is out. A request
// an earlier test sent may still be out when the next test sets its variables up.

#include <string>

namespace cctest {

void setEnv(const char* name, const char* value);
void unsetEnv(const char* name);

// Sets an environment variable (or removes it, for a null value) for one scope and puts the old value
// back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string _name;
    std::string _old;
    bool _had;
};

}  // namespace cctest
