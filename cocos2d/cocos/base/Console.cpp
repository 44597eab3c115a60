#include "base/Console.h"

NS_CC_BEGIN

Console::Console() = default;

Console::~Console() {
    if (!_running) return;
    _endThread = true;
    if (_thread.joinable()) _thread.join();
}

void Console::log(const char* line) {
    if (!_sendDebugStrings) return;
    std::lock_guard<std::mutex> lock(_DebugStringsMutex);
    _DebugStrings.push_back(line);
}

NS_CC_END
