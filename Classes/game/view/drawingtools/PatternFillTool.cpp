/*
 * Draws smoothed strokes filled with a repeating texture, and leaves erasing to the base tool.
 * Patterns are loaded from the configuration and owned by the map; the visual id picks one, with
 * the default texture standing in for an unknown id. The current pattern is a plain pointer into
 * the map or to the default, so it must be moved before its texture is destroyed.
 */
#include "game/view/drawingtools/PatternFillTool.h"

#include "Helpers/TRQJsonArray.h"
#include "Helpers/TRQJsonObject.h"
#include "game/view/canvas/IDrawingSurface.h"
#include "game/view/canvas/KDTexture.h"

namespace {

const char* const kDefaultImage = "default_texture.png";
constexpr int kToolId = 4;

}  // namespace

PatternFillTool* PatternFillTool::create(const std::string& path) {
    auto* tool = new PatternFillTool();
    if (tool->init(path)) return tool;
    delete tool;
    return nullptr;
}

PatternFillTool* PatternFillTool::create(const boost::shared_ptr<TRQJsonObject>& config,
                                         const std::string& path) {
    // Null if the default texture fails to load. Without a configuration or a tools array, the
    // tool still works with the default pattern alone.
    PatternFillTool* tool = create(path);
    auto tools = (tool && config) ? config->getArray("tools") : nullptr;
    if (!tools) return tool;
    for (int i = 0; i < tools->size(); ++i) {
        auto element = tools->getObject(i);
        // The array is shared with other tools, so elements with another id are skipped.
        if (element && static_cast<int>(element->getNumber("toolId")) == kToolId) tool->addPattern(*element);
    }
    return tool;
}

PatternFillTool::PatternFillTool() = default;
PatternFillTool::~PatternFillTool() = default;

bool PatternFillTool::init(const std::string& path) {
    if (!BasicTool::init(path)) return false;
    m_default = std::make_unique<KDTexture>();
    if (!m_default->init(kDefaultImage)) return false;
    m_default->enableTextureRepeat();
    m_current = m_default.get();
    return true;
}

KDTexture* PatternFillTool::addPatternTexture(const std::string& file, const std::string& name) {
    auto texture = std::make_unique<KDTexture>();
    if (!texture->init(file.c_str())) return nullptr;
    texture->enableTextureRepeat();
    // Storing under a used name destroys the old texture, so a current pointer to it falls back to
    // the default first. The new pattern is used only once setVisualId picks it.
    if (m_current == getPatternTexture(name)) m_current = m_default.get();
    // Taken before the move, which leaves the local pointer empty.
    KDTexture* stored = texture.get();
    m_patterns[name] = std::move(texture);
    return stored;
}

void PatternFillTool::addPattern(const TRQJsonObject& element) {
    KDTexture* pattern =
        addPatternTexture(m_filePath + element.getString("assetId"), element.getString("identifier"));
    // A pattern whose image fails to load is left out, and its id then draws with the default.
    if (!pattern) return;
    pattern->setScale(static_cast<float>(element.getNumber("scaleX")),
                      static_cast<float>(element.getNumber("scaleY")));
    pattern->setKeepAspect(element.getBool("lockScale"));
}

KDTexture* PatternFillTool::getPatternTexture(const std::string& name) const {
    auto it = m_patterns.find(name);
    return it == m_patterns.end() ? nullptr : it->second.get();
}

void PatternFillTool::setVisualId(std::string& id) {
    // The id is kept even when no pattern has it, so getVisualId returns what was set.
    m_visualId = id;
    KDTexture* pattern = getPatternTexture(id);
    m_current = pattern ? pattern : m_default.get();
}

void PatternFillTool::onTouchDown(float x, float y, IDrawingSurface* surface) {
    if (m_eraserEnabled) {
        BasicTool::onTouchDown(x, y, surface);
        return;
    }
    m_touching = true;
    initPoints(x, y);
    surface->begin();
    // The circle makes a tap visible, as lines are drawn only on moves.
    surface->drawCircleTextureFill(x, y, m_current);
    surface->moveTo(x, y);
    surface->end();
}

void PatternFillTool::onTouchMove(float x, float y, IDrawingSurface* surface) {
    if (m_eraserEnabled) {
        BasicTool::onTouchMove(x, y, surface);
        return;
    }
    surface->begin();
    // The smoothing may finish no segment yet; then this move draws nothing.
    for (const Point& p : getSmoothedPointsCubic(Point(x, y)))
        surface->lineToTextureFill(p.x, p.y, m_current);
    surface->end();
    // The old last point has to be saved before the next line overwrites it.
    m_previousPoint = m_lastPoint;
    m_lastPoint = m_smoothedPoint;
}
