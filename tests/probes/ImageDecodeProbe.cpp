// Decodes one picture file through the engine's image loader, built without the sanitizers, so that
// the allocator a player's build has is the one the decoder meets. The test that starts it limits its
// address space; the exit code tells what happened and the last line gives the largest resident size.
//
// Exit codes: 0 the picture decoded, 1 it was refused, 2 bad arguments. A decoder that asks for more
// than the limit ends in an allocation failure or a signal instead.

#include <sys/resource.h>

#include <cstdio>

#include "platform/Image.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    auto* image = new cocos2d::Image();
    const bool decoded = image->initWithImageFile(argv[1]);
    printf("size %d x %d\n", image->getWidth(), image->getHeight());
    image->release();
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    printf("max_rss_kb %ld\n", usage.ru_maxrss);
    return decoded ? 0 : 1;
}
