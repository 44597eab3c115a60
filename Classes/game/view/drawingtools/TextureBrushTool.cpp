/*
 * Stamps the current brush along a stroke and keeps the set of brushes to choose from. init makes
 * a default brush, addModulesFor adds the configured ones with a matching tool id, and setVisualId
 * picks one by its identifier. Touch down seeds the brush and draws one stamp; each move gets its
 * points from movePoints and sends the pieces between them to stampWalk, with m_carried holding
 * the distance left over. After init, m_current points to a module owned by this tool, and changes
 * to the stored brushes must keep it so.
 */
#include "game/view/drawingtools/TextureBrushTool.h"

#include <algorithm>
#include <cmath>

#include "Helpers/TRQJsonArray.h"
#include "Helpers/TRQJsonObject.h"
#include "game/view/canvas/IDrawingSurface.h"

namespace {

constexpr float kDefaultStepScale = 1.2f;
const char* const kDefaultImage = "default_texture.png";
constexpr int kToolId = 3;

// A missing key leaves the output untouched, so the default set in the module stays in force;
// readInt and readBool work the same way.
void readNumber(const TRQJsonObject& o, const char* key, float& out) {
    if (o.getIsValidKey(key)) out = static_cast<float>(o.getNumber(key));
}
void readInt(const TRQJsonObject& o, const char* key, int& out) {
    if (o.getIsValidKey(key)) out = static_cast<int>(o.getNumber(key));
}
void readBool(const TRQJsonObject& o, const char* key, bool& out) {
    if (o.getIsValidKey(key)) out = o.getBool(key);
}

}  // namespace

TextureBrushTool* TextureBrushTool::create(const std::string& path) {
    auto* tool = new TextureBrushTool();
    if (tool->init(path)) return tool;
    delete tool;
    return nullptr;
}

TextureBrushTool* TextureBrushTool::create(const boost::shared_ptr<TRQJsonObject>& config,
                                           const std::string& path) {
    TextureBrushTool* tool = create(path);
    // A null configuration still gives a working tool, with the default brush alone.
    if (tool) tool->addModulesFor(config, kToolId);
    return tool;
}

TextureBrushTool::~TextureBrushTool() = default;

bool TextureBrushTool::init(const std::string& path) {
    if (!BasicTool::init(path)) return false;
    m_default = std::make_unique<TextureBrushModule>();
    m_default->setStepSizeScale(kDefaultStepScale);
    m_default->addTexture(kDefaultImage);
    // Touches that come before any setVisualId need a brush, as the touch handlers use m_current
    // without a null check.
    m_current = m_default.get();
    return true;
}

void TextureBrushTool::addModulesFor(const boost::shared_ptr<TRQJsonObject>& config, int toolId) {
    auto tools = config ? config->getArray("tools") : nullptr;
    if (!tools) return;
    for (int i = 0; i < tools->size(); ++i) {
        auto element = tools->getObject(i);
        // One list holds the brushes of several tools: this class asks for id 3 and ScatterTool
        // for id 12 through the same method.
        if (element && static_cast<int>(element->getNumber("toolId")) == toolId) addBrushModule(*element);
    }
}

std::unique_ptr<TextureBrushModule> TextureBrushTool::readModule(const TRQJsonObject& element) {
    const std::string asset = element.getString("assetId");
    if (asset.empty()) return nullptr;
    auto module = std::make_unique<TextureBrushModule>();
    module->identifier = element.getString("identifier");
    // One number serves both axes. Without the key it stays 0, and getOffset then returns no
    // offset and takes no random number.
    float offset = 0;
    readNumber(element, "offsetScale", offset);
    module->offsetScale = Vector2<float>(offset, offset);
    readBool(element, "randomizeRotation", module->randomizeRotation);
    readBool(element, "randomizeTexture", module->randomizeTexture);
    readNumber(element, "opacity", module->opacity);
    readNumber(element, "stepSizeScale", module->stepSizeScale);
    readNumber(element, "brushSizeScale", module->brushScale);
    readNumber(element, "rotMin", module->rotMin);
    readNumber(element, "rotMax", module->rotMax);
    readInt(element, "densityMin", module->densityMin);
    readInt(element, "densityMax", module->densityMax);
    readBool(element, "tintColor", module->tintColor);
    readBool(element, "headingRotation", module->headingRotation);
    readInt(element, "brushSizeMin", module->brushSizeMin);
    readInt(element, "brushSizeMax", module->brushSizeMax);
    // Size indexes end at 3, in line with the four sizes that getBrushSizesCount reports when no
    // module matches.
    if (module->brushSizeMax >= 4) module->brushSizeMax = 3;
    readBool(element, "variableBrushSize", module->variableBrushSize);
    readNumber(element, "variableBrushSizeMaxScale", module->variableBrushSizeMaxScale);
    readNumber(element, "variableBrushSizeSlope", module->variableBrushSizeSlope);
    // Any asset name containing .json is taken as a sheet and read only in start(); other names
    // are loaded as a single image right here.
    if (asset.find(".json") != std::string::npos) {
        module->addTextureSheetDeferred(m_filePath.c_str(), asset.c_str());
    } else {
        module->addTexture((m_filePath + asset).c_str());
    }
    // The identifier is the key in m_modules, so a brush without one could not be stored or
    // chosen.
    if (module->identifier.empty()) return nullptr;
    return module;
}

void TextureBrushTool::storeModule(std::unique_ptr<TextureBrushModule> module) {
    if (!module) return;
    const std::string id = module->identifier;
    // Storing under an id already in use destroys the old module. If that one is current,
    // m_current moves to the default first, or it would be left dangling.
    if (m_current == getModule(id)) m_current = m_default.get();
    m_modules[id] = std::move(module);
}

void TextureBrushTool::addBrushModule(const TRQJsonObject& element) {
    storeModule(readModule(element));
}

TextureBrushModule* TextureBrushTool::getModule(const std::string& identifier) const {
    auto it = m_modules.find(identifier);
    return it == m_modules.end() ? nullptr : it->second.get();
}

void TextureBrushTool::setVisualId(std::string& id) {
    m_visualId = id;
    TextureBrushModule* target = getModule(id);
    // An unknown id, or a brush without images, selects the default.
    if (!target || !target->getHasTextures()) target = m_default.get();
    m_current->end();
    m_current = target;
    // A deferred sheet is read inside this call, so the textures have to be checked a second time
    // afterwards.
    m_current->start();
    // A sheet that failed to load leaves the brush without images.
    if (!m_current->getHasTextures()) {
        m_current->end();
        m_current = m_default.get();
        m_current->start();
    }
}

int TextureBrushTool::getBrushSizesCount(std::string& name) {
    const TextureBrushModule* module = getModule(name);
    // Both ends of the range count: sizes 1 to 3 make three choices.
    return module ? module->brushSizeMax - module->brushSizeMin + 1 : 4;
}

int TextureBrushTool::getBrushSizeIndex(int index, std::string& name) {
    const TextureBrushModule* module = getModule(name);
    // Shifts the choice into the brush's own range and caps it at the top: with sizes 1 to 3,
    // index 0 gives 1 and index 5 gives 3.
    return module ? std::min(module->brushSizeMax, module->brushSizeMin + index) : index;
}

void TextureBrushTool::onTouchDown(float x, float y, IDrawingSurface* surface) {
    if (m_eraserEnabled) {
        BasicTool::onTouchDown(x, y, surface);
        return;
    }
    // Seeding has to come before getTexture and getRotation, which may both take random numbers.
    m_current->setRandomSeed(static_cast<int>(std::lround(x + y)));
    initPoints(x, y);
    m_touching = true;
    const float size = m_current->getBrushSizeScaled(surface->getToolSize());
    m_carried = 0;
    KDTexture* texture = m_current->getTexture();
    if (!texture) return;
    surface->begin();
    // The surface takes the corner of the stamp, so half the size is subtracted to centre it on
    // the finger.
    surface->drawTexture(texture, x - size / 2, y - size / 2, size, size, true, m_current->getRotation());
    surface->end();
}

BasicTool::Points TextureBrushTool::movePoints(const Point& p, float size, float step) {
    // The curve is used when the stamp is more than four times as large as the spacing: size 40
    // with step 8 passes (40 > 32), with step 12 it does not (40 < 48).
    if (static_cast<double>(size) > 4.0 * step && m_cubicSmoothing) return getSmoothedPointsCubic(p);
    return Points{expMovingAvg(p)};
}

void TextureBrushTool::onTouchMove(float x, float y, IDrawingSurface* surface) {
    if (m_eraserEnabled) {
        BasicTool::onTouchMove(x, y, surface);
        return;
    }
    const float size = m_current->getBrushSizeScaled(surface->getToolSize());
    const float step = m_current->getStepSize(size, m_normalizedSize);
    surface->begin();
    const bool curved = static_cast<double>(size) > 4.0 * step && m_cubicSmoothing;
    // Copied before movePoints runs in the loop below. The condition must match the one in
    // movePoints, so that the first piece starts at the point belonging to the returned ones.
    Point from = curved ? m_previousPoint : m_lastPoint;
    bool drawn = false;
    for (const Point& to : movePoints(Point(x, y), size, step)) {
        // stampWalk stands on the left of the || so that it runs for each piece, even after an
        // earlier one has drawn.
        drawn = stampWalk(from, to, size, step, surface) || drawn;
        from = to;
    }
    surface->end();
    // Without a stamp the start point stays where it is and the next move is measured from it
    // again, so the carry is dropped. With step 10, a move of 6 draws nothing and resets the carry
    // to 0; if the next point lies 12 from the same start, a stamp falls at 10.
    if (drawn) {
        m_previousPoint = m_lastPoint;
        m_lastPoint = m_smoothedPoint;
    } else {
        m_carried = 0;
    }
}

bool TextureBrushTool::stampWalk(const Point& a, const Point& b, float size, float step,
                                 IDrawingSurface* surface) {
    // A spacing of 0 or less (a brush scaled to nothing) would never step past the end of the piece.
    if (!(step > 0)) return false;
    const float old = m_carried;
    const Point delta = b - a;
    const float length = delta.length();
    m_carried += length;
    // The length stays in m_carried, so short pieces add up until they reach one step.
    if (m_carried < step) return false;
    const Point direction = delta * (1 / length);
    // The first stamp completes the step begun in earlier pieces: with 4 carried, step 10 and
    // length 25, stamps fall at 6 and 16, and 9 is left. A negative carry counts as 0 here.
    float along = step - std::max(old, 0.0f);
    do {
        const Point centre = a + direction * along;
        m_carried -= step;
        // Taken before the surface test, so a stamp that is left out still uses up its random
        // number for the rotation.
        const float rotation = m_current->getRotation();
        // A peer's stroke may run far off the canvas: stamps there are left out, not queued.
        if (!stampOffSurface(centre.x - size / 2, centre.y - size / 2, size, size, surface))
            surface->drawTexture(m_current->getTexture(), centre.x - size / 2, centre.y - size / 2, size,
                                 size, true, rotation);
        along += step;
    } while (m_carried >= step);
    return true;
}
