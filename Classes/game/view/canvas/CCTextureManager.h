#pragma once

#include <map>

#include "game/view/canvas/KDTexture.h"

namespace cocos2d {
class Texture2D;
}

// GL textures for the tools' texture records, made on first use and kept.
template <class T>
class TextureManager {
public:
    virtual ~TextureManager() = default;

    T* getTextureAdaptor(KDTexture* texture) {
        auto it = m_textures.find(texture);
        if (it != m_textures.end()) return it->second;
        T* made = createTextureAdaptor(texture);
        if (made && texture) m_textures[texture] = made;
        return made;
    }

protected:
    virtual T* createTextureAdaptor(KDTexture* texture) = 0;

    std::map<KDTexture*, T*> m_textures;
};

// Loads the record's image file; a missing or unreadable image is drawn with a checkerboard.
class CCTextureManager : public TextureManager<cocos2d::Texture2D> {
public:
    CCTextureManager();
    ~CCTextureManager() override;
    CCTextureManager(const CCTextureManager&) = delete;
    CCTextureManager& operator=(const CCTextureManager&) = delete;

    cocos2d::Texture2D* getDefaultTexture() const { return m_default; }

protected:
    cocos2d::Texture2D* createTextureAdaptor(KDTexture* texture) override;

private:
    cocos2d::Texture2D* m_default = nullptr;
};
