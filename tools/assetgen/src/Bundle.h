#pragma once

// Writes the whole bundle: the sheets at every density, the pictures written alone, the sounds, the
// fonts with their licences, and the hand-written resources (string tables) copied from the repo.

#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

struct BundleOptions {
    std::string resourcesDir;          // hand-written bundle files, copied as they are; may be empty
    std::vector<std::string> outDirs;  // each receives the same bundle
    unsigned threads = 2;
};

// Each output folder is emptied first, but only when it is new, empty or a bundle this tool wrote
// before (it carries a marker file); any other folder is refused, so a wrong path cannot wipe files.
// Throws std::runtime_error (or ManifestError) on the first failure.
void writeBundle(const Manifest& manifest, const BundleOptions& options);

// The file this tool leaves in every bundle it writes.
constexpr const char* kBundleMarker = ".assetgen-bundle";

}  // namespace assetgen
