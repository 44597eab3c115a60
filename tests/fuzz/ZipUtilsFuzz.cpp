// The zlib/gzip, CCZ and gzip-file inflaters; the first byte picks which one gets the rest.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/ZipUtils.h"

using cocos2d::ZipUtils;

namespace {

// The gzip-file reader gets its bytes through an anonymous in-memory file: nothing touches the disk.
void inflateAsFile(const uint8_t* data, size_t size) {
    const int fd = memfd_create("gzip-fuzz", MFD_CLOEXEC);
    if (fd < 0) return;
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        unsigned char* out = nullptr;
        ZipUtils::inflateGZipFile(path.c_str(), &out);
        free(out);
    }
    close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> rest(data + 1, data + size);
    unsigned char* out = nullptr;
    switch (data[0] % 3) {
        case 0:
            ZipUtils::inflateMemory(rest.data(), static_cast<ssize_t>(rest.size()), &out);
            break;
        case 1:
            ZipUtils::inflateCCZBuffer(rest.data(), static_cast<ssize_t>(rest.size()), &out);
            break;
        default:
            inflateAsFile(rest.data(), rest.size());
            break;
    }
    free(out);
    return 0;
}
