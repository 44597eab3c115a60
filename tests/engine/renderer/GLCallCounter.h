#pragma once

// Counts GL calls made by the engine in this test program. The GL entry points listed in
// GLCallCounter.cpp are defined by the test program itself, so the linker binds the engine's calls to
// them; each counts the call and forwards it to the driver.
//
//   GLCallCounter calls;                 // counts from zero
//   GL::useProgram(p);
//   EXPECT_EQ(calls["glUseProgram"], 1);
//   EXPECT_EQ(calls["glDisable(0x0BE2)"], 1);   // glEnable/glDisable are also counted per capability

#include <map>
#include <string>

class GLCallCounter {
public:
    GLCallCounter();
    ~GLCallCounter();

    int operator[](const std::string& name) const;
    int total() const;

    static void record(const std::string& name);

private:
    std::map<std::string, int> _counts;
    GLCallCounter* _previous;
};
