#include "GameConstants.h"

namespace {

constexpr int kDefaultInkMaxSize = 64;

int s_inkMaxSize = kDefaultInkMaxSize;

}  // namespace

int GameConstants::GetInkMaxSize() {
    return s_inkMaxSize;
}

void GameConstants::SetInkMaxSize(int kilobytes) {
    s_inkMaxSize = kilobytes > 0 ? kilobytes : kDefaultInkMaxSize;
}
