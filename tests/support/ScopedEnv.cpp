/*
 * Sets and removes environment variables once no request of the HTTP client is out, and puts a
 * variable back at the end of a scope through the same two functions.
 */
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "network/HttpClient.h"
#include "support/WaitBudget.h"

namespace cctest {

namespace {

void waitForNetworkThread() {
    auto* client = cocos2d::network::HttpClient::getInstance();
    // Running out of budget marks the test failed, but the caller still makes its change.
    if (!waitUntil([client] { return !client->hasRequestsOut(); })) {
        ADD_FAILURE() << "a request of the HTTP client was still out when the environment had to change";
    }
}

}  // namespace

void setEnv(const char* name, const char* value) {
    waitForNetworkThread();
    setenv(name, value, 1);
}

void unsetEnv(const char* name) {
    waitForNetworkThread();
    unsetenv(name);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : _name(name) {
    const char* old = std::getenv(name);
    _had = old != nullptr;
    // Copied now, since the change below may overwrite the text getenv points to.
    if (_had) _old = old;
    if (value != nullptr) {
        setEnv(name, value);
    } else {
        unsetEnv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (_had) {
        setEnv(_name.c_str(), _old.c_str());
    } else {
        unsetEnv(_name.c_str());
    }
}

}  // namespace cctest
