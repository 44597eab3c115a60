/*
 * Points the process's stdout and stderr descriptors at a file, then puts the saved duplicates
 * back.
 */
#include "support/OutputCapture.h"

#include <unistd.h>

#include <cstdio>

#include "support/FileBytes.h"

namespace cctest {

OutputCapture::OutputCapture(const std::string& path) : _path(path) {
    // Text buffered earlier must leave before the descriptors change, or it would land in the
    // file.
    std::fflush(stdout);
    std::fflush(stderr);
    _out = dup(STDOUT_FILENO);
    _err = dup(STDERR_FILENO);
    std::FILE* file = std::fopen(path.c_str(), "w");
    dup2(fileno(file), STDOUT_FILENO);
    dup2(fileno(file), STDERR_FILENO);
    std::fclose(file);
}

OutputCapture::~OutputCapture() {
    restore();
}

void OutputCapture::restore() {
    if (_out < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(_out, STDOUT_FILENO);
    dup2(_err, STDERR_FILENO);
    close(_out);
    close(_err);
    // Marks the streams as restored, so the destructor does nothing more.
    _out = -1;
}

std::string OutputCapture::text() const {
    return fileBytes(_path);
}

}  // namespace cctest
