// Base64 text arrives from outside (embedded and downloaded images): decoding must stay inside the
// buffer it allocates whatever the bytes are.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoder reports errors on standard output; keep the fuzzer's output quiet.
    static const bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    unsigned char* out = nullptr;
    int length = cocos2d::base64Decode(data, static_cast<unsigned int>(size), &out);
    if (length < 0 || static_cast<size_t>(length) > size / 4 * 3 + 1) abort();
    if (length > 0 && !out) abort();
    free(out);
    return 0;
}
