// Writes the weekly challenge of local play into a folder:  challengegen DIR
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "ChallengeGenerator.h"

int main(int argc, char** argv) {
    // An option (--help included) is never taken for a folder to write into.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    if (mkdir(argv[1], 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "challengegen: cannot make %s\n", argv[1]);
        return 1;
    }
    std::string error;
    if (!ChallengeGenerator::Write(argv[1], error)) {
        std::fprintf(stderr, "challengegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
