#pragma once

#include <string>

namespace cctest {

// Every byte of a file, or nothing when it cannot be read.
std::string fileBytes(const std::string& path);

}  // namespace cctest
