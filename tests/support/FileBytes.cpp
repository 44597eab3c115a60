/*
 * Reads a whole file in binary mode by streaming its buffer into a string.
 */
#include "support/FileBytes.h"

#include <fstream>
#include <sstream>

namespace cctest {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace cctest
