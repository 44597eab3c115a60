/*
 * Holds the images of one brush and works out the image, rotation, size, spacing and offset of its
 * stamps. A single image is loaded at once, while a deferred sheet is read in start() and gives
 * one texture per frame. The tools feed in the seed, heading and move distance, and the getters
 * build on them. Several getters take numbers from a shared generator, so adding, dropping or
 * reordering such calls changes the stamps that follow.
 */
#include "game/view/drawingtools/TextureBrushModule.h"

#include <cmath>
#include <numbers>

#include "Helpers/FileManager.h"
#include "Helpers/TRQJson.h"
#include "Helpers/TRQJsonArray.h"
#include "Helpers/TRQJsonObject.h"
#include "game/model/PM_PRNG.h"
#include "game/view/canvas/KDTexture.h"
#include "game/view/drawingtools/DrawingToolSize.h"

TextureBrushModule::TextureBrushModule() = default;
TextureBrushModule::~TextureBrushModule() = default;

void TextureBrushModule::clearTextures() {
    m_textures.clear();
    hasTextures = false;
}

KDTexture* TextureBrushModule::generateTexture(const char* file) {
    auto texture = std::make_unique<KDTexture>();
    if (!texture->init(file)) return nullptr;
    texture->setOpacity(opacity);
    m_textures.push_back(std::move(texture));
    // The module keeps ownership; the pointer holds until clearTextures runs.
    return m_textures.back().get();
}

void TextureBrushModule::addTexture(const char* file) {
    clearTextures();
    if (generateTexture(file)) hasTextures = true;
    // Cancels a pending sheet, which start() would otherwise load in place of this image.
    m_sheetDeferred = false;
}

void TextureBrushModule::addTextureSheetDeferred(const char* folder, const char* sheet) {
    m_sheetFolder = folder ? folder : "";
    m_sheetName = sheet ? sheet : "";
    m_sheetDeferred = true;
    m_sheetLoaded = false;
    // Set before anything is loaded, because setVisualId passes over brushes without textures and
    // would never start this one.
    hasTextures = true;
}

void TextureBrushModule::start() {
    if (m_sheetDeferred && !m_sheetLoaded) {
        // Only a sheet that is found and read sets the flag again, which lets setVisualId notice a
        // failure and fall back.
        hasTextures = false;
        const std::string path = m_sheetFolder + m_sheetName;
        std::vector<char> contents;
        if (FileManager::checkFileExist(path.c_str()) && FileManager::loadFile(path.c_str(), contents)) {
            // The contents go on as a bare char pointer without a length, so they need a closing
            // zero.
            contents.push_back('\0');
            loadTextureSheet(contents.data(), nullptr);
        }
    }
    m_counter = 0;
    m_rotation = 0;
}

void TextureBrushModule::loadTextureSheet(const char* json, const char* image) {
    clearTextures();
    auto root = TRQJson::parseJsonStringWithRootObject(json ? json : "");
    auto frames = root ? root->getArray("frames") : nullptr;
    auto meta = root ? root->getObject("meta") : nullptr;
    if (frames && meta) {
        auto size = meta->getObject("size");
        const float sheetW = size ? static_cast<float>(size->getNumber("w")) : 0;
        const float sheetH = size ? static_cast<float>(size->getNumber("h")) : 0;
        // An image name taken from the sheet is relative to the sheet's folder; one passed in is
        // used as given.
        const std::string file = image ? std::string(image) : m_sheetFolder + meta->getString("image");
        for (int i = 0; i < frames->size(); ++i) {
            auto element = frames->getObject(i);
            auto frame = element ? element->getObject("frame") : nullptr;
            if (!frame) continue;
            KDTexture* texture = generateTexture(file.c_str());
            if (!texture) continue;
            texture->setFrameRect(static_cast<float>(frame->getNumber("x")),
                                  static_cast<float>(frame->getNumber("y")),
                                  static_cast<float>(frame->getNumber("w")),
                                  static_cast<float>(frame->getNumber("h")), sheetW, sheetH);
        }
    }
    m_sheetLoaded = true;
    hasTextures = true;
}

KDTexture* TextureBrushModule::getTexture() {
    // A deferred sheet sets the flag while the list is still empty, so both are checked.
    if (!hasTextures || m_textures.empty()) return nullptr;
    const unsigned n = static_cast<unsigned>(m_textures.size());
    if (randomizeTexture) {
        const unsigned i = PM_PRNG::rand31pmc_nextIntRange(0, static_cast<float>(n - 1));
        // The clamp keeps the index inside the list: with 3 images, a 3 would become 2.
        return m_textures[i < n ? i : n - 1].get();
    }
    // Without random choice the images take turns, 0, 1, 2, 0 for three of them; start() returns
    // to the first.
    return m_textures[m_counter++ % n].get();
}

float TextureBrushModule::getRotation() {
    // Random rotation wins over heading. A heading brush keeps the last angle from
    // setHeadingVector, in degrees.
    if (randomizeRotation) {
        m_rotation = rotMin + (rotMax - rotMin) * PM_PRNG::rand31pmc_ranf();
    } else if (!headingRotation) {
        m_rotation = 0;
    }
    return m_rotation;
}

void TextureBrushModule::setHeadingVector(float x, float y) {
    if (headingRotation) m_rotation = static_cast<float>(std::atan2(y, x) * 180 / std::numbers::pi);
}

double TextureBrushModule::sizeFactor(int n) {
    const double c = DrawingToolSize::getMinPenSize();
    const double e = DrawingToolSize::getMaxPenSize();
    // Gives 1 at the smallest pen and 5c/e at the largest: if the sizes ran from 4 to 40, n = 40
    // would give 0.1 * 5 = 0.5.
    return (c / n) * ((n - c) / (e - c) * 4 + 1);
}

float TextureBrushModule::getStepSize(float size, int n) const {
    // An unset scale means a step of one unit; a step of 0 would make the walks draw nothing.
    if (stepSizeScale == 0) return 1.0f;
    if (n > 0 && stepSizeScale > 1) return static_cast<float>(stepSizeScale * size * sizeFactor(n));
    return stepSizeScale * size;
}

Vector2<float> TextureBrushModule::getOffset(float size, int n) const {
    double ox = offsetScale.x * size;
    double oy = offsetScale.y * size;
    if (offsetScale.x >= 1) ox *= sizeFactor(n);
    if (offsetScale.y >= 1) oy *= sizeFactor(n);
    auto jitter = [](double v) {
        if (v <= 0) return 0.0f;
        // Centres the offset on zero and cuts it to whole units: v = 9 with a draw of 0.9 gives
        // 3.6, so 3.
        return static_cast<float>(static_cast<int>(v * (PM_PRNG::rand31pmc_ranf() - 0.5)));
    };
    // x is drawn in its own statement because C++ leaves the order of two arguments open, and x
    // must take its random number first.
    const float x = jitter(ox);
    return Vector2<float>(x, jitter(oy));
}

float TextureBrushModule::getBrushSizeScaled(float x) const {
    if (!variableBrushSize || moveDistance <= 0) return brushScale * x;
    // For a positive slope p falls from 1 towards 0 as the distance grows, so the factor rises
    // from 1 towards the maximum scale: with m = 3, slope 0.0125 and distance 80, p is 1/128 and
    // the factor about 2.97.
    const double p = std::pow(128.0, -moveDistance * variableBrushSizeSlope);
    if (variableBrushSizeSlope > 0) {
        const double m = variableBrushSizeMaxScale;
        return static_cast<float>(brushScale * x * ((2 * m - 2) / (p + 1) - (m - 2)));
    }
    // A negative slope makes p grow instead, so faster moves shrink the stamp towards 0; slope 0
    // leaves the size unchanged.
    return static_cast<float>(brushScale * x * 2 / (p + 1));
}

int TextureBrushModule::getScatterCount() const {
    // The fraction is cut off: densities 1 and 3 with a draw of 0.6 give 2.2, so 2 stamps.
    return static_cast<int>(densityMin +
                            PM_PRNG::rand31pmc_ranf() * static_cast<float>(densityMax - densityMin));
}

void TextureBrushModule::setOpacity(float value) {
    // Kept as well as applied, so that textures generated later get the same value.
    opacity = value;
    for (auto& texture : m_textures) texture->setOpacity(value);
}

void TextureBrushModule::setRandomSeed(int seed) {
    m_seed = seed;
    PM_PRNG::rand31pmc_seedi(static_cast<uint64_t>(static_cast<int64_t>(seed)));
}
