#pragma once

#include <string>
#include <vector>

// The steps of start-up in the order they ran, one name each; tests compare it with the fixed order,
// and a start-up problem can be traced to the step after the last one logged.
class StartupLog {
public:
    static void Note(const std::string& step);
    static const std::vector<std::string>& Steps();
    static void Clear();
};
