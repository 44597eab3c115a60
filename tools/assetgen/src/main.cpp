// assetgen: makes the game's bundle (sprite sheets, sounds, fonts, string tables) from the manifest.
//
//   assetgen --manifest tools/assetgen/manifest --resources Resources --font FONT.ttf
//            --out build/proj.linux/Resources [--out build/tests/Resources ...]   (one command line)

#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "Bundle.h"
#include "Manifest.h"
#include "Painter.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: assetgen --manifest DIR --font FILE [--resources DIR] --out DIR...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestDir;
    std::string fontPath;
    assetgen::BundleOptions options;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
    // for.
    options.threads = std::max(1u, std::thread::hardware_concurrency());
    // Arguments are taken in pairs. A repeated --out adds a folder, while for the other flags the
    // last value wins.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--manifest")
            manifestDir = value;
        else if (flag == "--resources")
            options.resourcesDir = value;
        else if (flag == "--font")
            fontPath = value;
        else if (flag == "--out")
            options.outDirs.push_back(value);
        else {
            std::fprintf(stderr, "assetgen: unknown option %s\n", flag.c_str());
            return usage();
        }
    }
    // argc counts the program name, so an even argc means a flag without its value. With "--font F
    // --out", argc is 4: the loop reads only the first pair, and the leftover --out is caught
    // here.
    if (manifestDir.empty() || fontPath.empty() || options.outDirs.empty() || argc % 2 == 0) return usage();
    try {
        // The font path is static state of Painter, so it is set before the manifest is loaded and
        // the bundle written.
        assetgen::Painter::setFontPath(fontPath);
        const assetgen::Manifest manifest = assetgen::Manifest::load(manifestDir);
        assetgen::writeBundle(manifest, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
