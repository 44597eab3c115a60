#pragma once

#include <cstdio>
#include <string>

// A record's text after reading what it wrote must write the same text again; anything else is a
// record that changes every time it is saved. Both texts are printed for the report.
inline void RequireSameText(const std::string& first, const std::string& second) {
    if (first == second) return;
    std::fprintf(stderr, "first:  %s\nsecond: %s\n", first.c_str(), second.c_str());
    __builtin_trap();
}
