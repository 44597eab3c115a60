#pragma once

#include <string>

namespace cctest {

// The process's output and error streams go to a file from construction until restore() (or the end
// of the scope), so that a test can look for what must never be logged.
class OutputCapture {
public:
    explicit OutputCapture(const std::string& path);
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Puts the streams back; later calls do nothing.
    void restore();
    // What was written to the streams so far.
    std::string text() const;

private:
    std::string _path;
    int _out = -1;
    int _err = -1;
};

}  // namespace cctest
