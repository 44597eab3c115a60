// The experiments service's reply, from bytes the tracking web API sent.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ExperimentManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetupDefaultExperiments();
    std::vector<char> body(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    ExperimentManager::getInstance()->HandleWebResponse(nullptr, "", 200, &body, nullptr);
    return 0;
}
