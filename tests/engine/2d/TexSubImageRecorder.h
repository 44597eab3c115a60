#pragma once

// Records the texture uploads of glTexSubImage2D made while an instance lives. The entry point is
// defined by this test program, so the engine's calls reach it first; each is recorded and forwarded
// to the driver.

#include <vector>

struct TexSubImageCall {
    int x, y, width, height;
};

class TexSubImageRecorder {
public:
    TexSubImageRecorder();
    ~TexSubImageRecorder();

    const std::vector<TexSubImageCall>& calls() const { return _calls; }
    static void record(const TexSubImageCall& call);

private:
    std::vector<TexSubImageCall> _calls;
    TexSubImageRecorder* _previous;
};
