#pragma once

// What the bundle tests share: the manifest of the repo and the bundle the build put beside the
// test programs.

#include <string>

#include "Manifest.h"

namespace bundletest {

// tools/assetgen/manifest of the checkout the tests were built from.
std::string manifestDir();
const assetgen::Manifest& manifest();
// The bundle root the engine's file lookup uses ("Resources/" beside the test program), with "/".
std::string bundleRoot();

}  // namespace bundletest
