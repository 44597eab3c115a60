/*
 * Keeps the step list in a function-local static, so it is built at first use, however early that
 * is.
 */
#include "StartupLog.h"

namespace {

std::vector<std::string>& steps() {
    static std::vector<std::string> list;
    return list;
}

}  // namespace

void StartupLog::Note(const std::string& step) {
    steps().push_back(step);
}

const std::vector<std::string>& StartupLog::Steps() {
    return steps();
}

void StartupLog::Clear() {
    steps().clear();
}
