// Decodes one picture file through the engine's image loader, built without the sanitizers, so that
// the allocator a player's build has is the one the decoder meets. The test that starts it limits its
// address space; the exit code tells what happened and the last line gives its largest resident size.
//
// Exit codes: 0 the picture decoded, 1 it was refused, 2 bad arguments. A decoder that asks for more
// than the limit ends in an allocation failure or a signal instead.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Image.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    auto* image = new cocos2d::Image();
    const bool decoded = image->initWithImageFile(argv[1]);
    printf("size %d x %d\n", image->getWidth(), image->getHeight());
    image->release();
    // The peak of this program's own memory (the getrusage figure would count the pages of the
    // process it was forked from).
    long peak = -1;
    if (FILE* status = fopen("/proc/self/status", "r")) {
        char line[256];
        while (fgets(line, sizeof(line), status) != nullptr) {
            if (strncmp(line, "VmHWM:", 6) == 0) peak = atol(line + 6);
        }
        fclose(status);
    }
    printf("max_rss_kb %ld\n", peak);
    return decoded ? 0 : 1;
}
