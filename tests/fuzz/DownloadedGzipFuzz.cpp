// Unpacking a downloaded gzip file as a stream: any bytes on disk, unpacked beside a good copy that
// must keep its content whenever the unpacking fails.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "DownloadedFile.h"

namespace {

const std::string& folder();

void removeFolder() {
    for (const char* name : {"doc.json.gz", "doc.json", "doc.json.part"}) std::remove((folder() + name).c_str());
    rmdir(folder().c_str());
}

// Never destroyed, so that the clean-up at exit can still name the folder.
const std::string& folder() {
    static const std::string* path = [] {
        char name[] = "/tmp/downloaded-gzip-fuzz-XXXXXX";
        const char* made = mkdtemp(name);
        if (made == nullptr) abort();
        auto* folder = new std::string(std::string(made) + "/");
        std::atexit(removeFolder);
        return folder;
    }();
    return *path;
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small enough that a bomb is cut off quickly.
    DownloadedFile::maxInflatedBytes = 256 * 1024;
    const std::string packed = folder() + "doc.json.gz";
    const std::string target = folder() + "doc.json";
    std::ofstream(packed, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    std::ofstream(target, std::ios::binary | std::ios::trunc) << "good copy";
    if (!DownloadedFile::InflateToFile(packed, target) && read(target) != "good copy") abort();
    return 0;
}
