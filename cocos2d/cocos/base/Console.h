#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Ref.h"

NS_CC_BEGIN

// The remote debug console the director owns. Nothing starts it: it opens no socket, and log
// lines are kept for clients only while debug-message forwarding is on.
class Console : public Ref {
public:
    Console();
    ~Console() override;

    // Queues a copy of the line for connected clients when forwarding is on; otherwise drops it.
    void log(const char* line);

protected:
    std::thread _thread;
    bool _running = false;
    bool _endThread = false;
    bool _sendDebugStrings = false;
    std::mutex _DebugStringsMutex;
    std::vector<std::string> _DebugStrings;
};

NS_CC_END
