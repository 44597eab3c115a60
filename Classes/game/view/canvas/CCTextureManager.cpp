/*
 * Turns a texture description into a cocos2d texture: the bundle image it names, or a checkerboard
 * made once in the constructor when the name is empty, the file is absent or loading fails.
 */
#include "game/view/canvas/CCTextureManager.h"

#include <new>
#include <vector>

#include "Helpers/FileManager.h"
#include "base/Director.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

using namespace cocos2d;

namespace {

constexpr int kCheckerSide = 64;
constexpr int kCheckerSquare = 8;

void setRepeatLinear(Texture2D* texture) {
    texture->setAntiAliasTexParameters();
    // glTexParameteri changes whichever texture is bound, so this one must be bound first.
    GL::bindTexture2D(texture->getName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

Texture2D* makeCheckerboard() {
    std::vector<unsigned char> pixels(kCheckerSide * kCheckerSide * 4);
    for (int y = 0; y < kCheckerSide; ++y) {
        for (int x = 0; x < kCheckerSide; ++x) {
            // Squares alternate by the parity of column plus row: pixel (8, 0) gives 1 + 0, odd,
            // so half-transparent black; (8, 8) gives 1 + 1, even, so opaque white. Eight squares
            // per side, an even number, let the pattern repeat without a seam.
            const bool white = ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 0;
            unsigned char* p = &pixels[(y * kCheckerSide + x) * 4];
            p[0] = p[1] = p[2] = white ? 0xFF : 0x00;
            p[3] = white ? 0xFF : 0x80;
        }
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                           Texture2D::PixelFormat::RGBA8888, kCheckerSide, kCheckerSide,
                                           Size(kCheckerSide, kCheckerSide))) {
        CC_SAFE_RELEASE(texture);
        return nullptr;
    }
    setRepeatLinear(texture);
    return texture;
}

}  // namespace

CCTextureManager::CCTextureManager() : m_default(makeCheckerboard()) {}

CCTextureManager::~CCTextureManager() {
    for (auto& entry : m_textures) CC_SAFE_RELEASE(entry.second);
    CC_SAFE_RELEASE(m_default);
}

// Gives null for a null description, or when neither the image nor the checkerboard could be made.
// Any other result carries one added reference, the shared checkerboard too, matching the release
// the destructor makes for each entry of m_textures. The constructor's own reference to the
// checkerboard is released separately.
Texture2D* CCTextureManager::createTextureAdaptor(KDTexture* texture) {
    if (!texture) return nullptr;
    std::string path;
    FileManager::getFileFullPath(texture->getName().c_str(), FileManager::BUNDLE, path);
    Texture2D* result = nullptr;
    if (!texture->getName().empty() && FileManager::checkFileExist(path.c_str())) {
        result = Director::getInstance()->getTextureCache()->addImage(path);
    }
    if (!result) result = m_default;
    if (!result) return nullptr;
    result->retain();
    if (texture->getRepeat()) setRepeatLinear(result);
    return result;
}
