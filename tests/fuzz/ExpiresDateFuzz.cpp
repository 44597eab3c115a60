// An "Expires" date, from bytes the static host sent or the validator file kept beside a download.
#include <cstddef>
#include <cstdint>
#include <string>

#include "InternalFileDownloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    InternalFileDownloader::ParseExpiresTime(text.c_str());
    InternalFileDownloader::_trimString(text);
    return 0;
}
