// All fuzz targets share one program, so the build links the engine and the game once for all of
// them. Each target is reached through a link named fuzz_<Name> to this program (or CC_FUZZ_TARGET):
// its LLVMFuzzerTestOneInput was renamed to cc_fuzz_<Name> when it was compiled.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzTargets.inc"

namespace {

using FuzzEntry = int (*)(const uint8_t*, size_t);

struct FuzzTarget {
    const char* name;
    FuzzEntry entry;
};

const FuzzTarget kTargets[] = {CC_FUZZ_TARGET_TABLE};

FuzzEntry chosen = nullptr;

std::string requestedName(const char* program) {
    if (const char* named = std::getenv("CC_FUZZ_TARGET"); named && *named) {
        return named;
    }
    std::string base = program;
    const auto slash = base.find_last_of('/');
    if (slash != std::string::npos) {
        base.erase(0, slash + 1);
    }
    const std::string prefix = "fuzz_";
    return base.rfind(prefix, 0) == 0 ? base.substr(prefix.size()) : std::string();
}

void listTargets() {
    std::fprintf(stderr, "fuzz targets:");
    for (const auto& target : kTargets) {
        std::fprintf(stderr, " %s", target.name);
    }
    std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string name = *argc > 0 ? requestedName((*argv)[0]) : std::string();
    for (const auto& target : kTargets) {
        if (name == target.name) {
            chosen = target.entry;
            return 0;
        }
    }
    std::fprintf(stderr, "no fuzz target named \"%s\": run this program through fuzz_<Name> or set "
                         "CC_FUZZ_TARGET\n", name.c_str());
    listTargets();
    std::exit(2);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return chosen(data, size);
}
