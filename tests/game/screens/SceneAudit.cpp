#include "SceneAudit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <typeinfo>

#include <cxxabi.h>

#include <map>
#include <utility>

#include "2d/FontFreeType.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/StringUtils.h"
#include "extensions/Control.h"
#include "game/view/panels/ColorSwatch1.h"
#include "game/view/screens/gameboard/LetterTile.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "ui/Button.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Widget.h"

namespace screenaudit {

namespace {

// Slack for rounding at the window's edges, in points.
constexpr float kEdgeSlack = 1.0f;
// WCAG's large-text level.
constexpr double kMinContrast = 3.0;

cocos2d::Rect worldRect(const cocos2d::Node* node) {
    const cocos2d::Size size = node->getContentSize();
    return cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, size.width, size.height),
                                             node->getNodeToWorldAffineTransform());
}

cocos2d::Rect intersection(const cocos2d::Rect& a, const cocos2d::Rect& b) {
    const float left = std::max(a.getMinX(), b.getMinX());
    const float right = std::min(a.getMaxX(), b.getMaxX());
    const float bottom = std::max(a.getMinY(), b.getMinY());
    const float top = std::min(a.getMaxY(), b.getMaxY());
    if (right <= left || top <= bottom) return cocos2d::Rect();
    return cocos2d::Rect(left, bottom, right - left, top - bottom);
}

bool empty(const cocos2d::Rect& r) {
    return r.size.width <= 0 || r.size.height <= 0;
}

// The part of the world a node may draw in: clipping layouts above it cut it down.
cocos2d::Rect clipFor(const cocos2d::Node* node, const cocos2d::Rect& window) {
    cocos2d::Rect clip = window;
    for (const cocos2d::Node* up = node->getParent(); up; up = up->getParent()) {
        // A scrolling list shows only what lies in its view, clipping or not.
        const auto* layout = dynamic_cast<const cocos2d::ui::Layout*>(up);
        const bool scrolls = dynamic_cast<const cocos2d::ui::ScrollView*>(up) != nullptr;
        if (layout && (scrolls || layout->isClippingEnabled())) clip = intersection(clip, worldRect(layout));
    }
    return clip;
}

// Rows of a scrolling list may stand partly out of view: the player scrolls them in.
bool scrolled(const cocos2d::Node* node) {
    for (const cocos2d::Node* up = node->getParent(); up; up = up->getParent()) {
        if (dynamic_cast<const cocos2d::ui::ScrollView*>(up)) return true;
    }
    return false;
}

std::string className(const cocos2d::Node* node) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : typeid(*node).name();
    std::free(name);
    return text;
}

// A row of the game's popup builders is a menu item of no size holding the row's picture: the picture
// is what the player sees and taps.
const cocos2d::Node* rowPicture(const cocos2d::Node* node) {
    for (const cocos2d::Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        const cocos2d::Size s = child->getContentSize();
        if (dynamic_cast<const cocos2d::Sprite*>(child) && s.width > 0 && s.height > 0) return child;
        if (const cocos2d::Node* inner = rowPicture(child)) return inner;
    }
    return nullptr;
}

bool isBuilderRow(const cocos2d::Node* node) {
    if (dynamic_cast<const cocos2d::MenuItem*>(node) == nullptr) return false;
    const cocos2d::Size s = node->getContentSize();
    return s.width <= 0 && s.height <= 0 && rowPicture(node) != nullptr;
}

void unitePictures(const cocos2d::Node* node, cocos2d::Rect& out) {
    for (const cocos2d::Node* child : node->getChildren()) {
        if (!child->isVisible() || dynamic_cast<const cocos2d::Sprite*>(child) == nullptr) continue;
        const cocos2d::Rect r = worldRect(child);
        if (r.size.width > 0 && r.size.height > 0) {
            if (out.size.width <= 0) {
                out = r;
            } else {
                const float left = std::min(out.getMinX(), r.getMinX());
                const float bottom = std::min(out.getMinY(), r.getMinY());
                out = cocos2d::Rect(left, bottom, std::max(out.getMaxX(), r.getMaxX()) - left,
                                    std::max(out.getMaxY(), r.getMaxY()) - bottom);
            }
        }
        unitePictures(child, out);
    }
}

// Where a node shows: its own rectangle, or a builder row's picture (its background, edge pieces,
// shadow and icons together).
cocos2d::Rect shownRect(const cocos2d::Node* node) {
    if (!isBuilderRow(node)) return worldRect(node);
    cocos2d::Rect picture;
    unitePictures(node, picture);
    return picture;
}

bool isContainer(const cocos2d::Node* node) {
    return dynamic_cast<const cocos2d::ui::Layout*>(node) != nullptr;
}

// Letter tiles are picked by their rack, which takes touches only while the player guesses.
bool rackTakesTouches(const cocos2d::Node* tile) {
    for (const cocos2d::Node* up = tile->getParent(); up; up = up->getParent()) {
        if (const auto* rack = dynamic_cast<const TileRackV2*>(up)) return rack->getIsInteractive();
    }
    return false;
}

bool isControl(const cocos2d::Node* node) {
    if (const auto* widget = dynamic_cast<const cocos2d::ui::Widget*>(node)) {
        return !isContainer(node) && widget->isTouchEnabled() && widget->isEnabled();
    }
    if (const auto* item = dynamic_cast<const cocos2d::MenuItem*>(node)) {
        const auto* menu = dynamic_cast<const cocos2d::Menu*>(node->getParent());
        return item->isEnabled() && menu && menu->isEnabled();
    }
    if (const auto* control = dynamic_cast<const cocos2d::extension::Control*>(node))
        return control->isEnabled();
    if (dynamic_cast<const LetterTile*>(node)) return rackTakesTouches(node);
    return dynamic_cast<const ColorSwatch1*>(node) != nullptr;
}

// A node a player cannot see: hidden, fully transparent or with nothing to show.
bool invisible(const cocos2d::Node* node) {
    return !shown(node) || node->getDisplayedOpacity() == 0 || empty(shownRect(node));
}

bool isAncestor(const cocos2d::Node* up, const cocos2d::Node* node) {
    for (const cocos2d::Node* n = node->getParent(); n; n = n->getParent()) {
        if (n == up) return true;
    }
    return false;
}

bool related(const cocos2d::Node* a, const cocos2d::Node* b) {
    return a == b || isAncestor(a, b) || isAncestor(b, a);
}

// Every node under the root in the order the renderer draws them.
void drawingOrder(cocos2d::Node* node, std::vector<cocos2d::Node*>& out) {
    if (!node->isVisible()) return;
    std::vector<cocos2d::Node*> children(node->getChildren().begin(), node->getChildren().end());
    std::stable_sort(children.begin(), children.end(), [](const cocos2d::Node* a, const cocos2d::Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    });
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) drawingOrder(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) drawingOrder(children[i], out);
}

// An opaque picture: a sprite, or a plain colour block (a banner), a player would take as covering what
// lies beneath.
bool coversLikeAPicture(const cocos2d::Node* node) {
    if (dynamic_cast<const cocos2d::Sprite*>(node) == nullptr && dynamic_cast<const cocos2d::LayerColor*>(node) == nullptr)
        return false;
    return node->getDisplayedOpacity() >= 200;
}

// A node of a scrolling list under a picture outside the list, on the side where the list still holds
// content beyond its view: the player scrolls it out from under the picture (a row passing under the
// title bar). On the side where the list has come to its end nothing more comes into view, and a node
// covered there stays covered.
bool scrollsOutFromUnder(const cocos2d::Node* node, const cocos2d::Node* over) {
    const cocos2d::ui::ScrollView* list = nullptr;
    for (const cocos2d::Node* up = node->getParent(); up && !list; up = up->getParent())
        list = dynamic_cast<const cocos2d::ui::ScrollView*>(up);
    if (list == nullptr || isAncestor(list, over)) return false;
    const cocos2d::Rect view = worldRect(list);
    const cocos2d::Rect inner = worldRect(list->getInnerContainer());
    const cocos2d::Rect own = shownRect(node);
    const cocos2d::Vec2 middle(own.getMidX(), own.getMidY());
    if (middle.y >= view.getMidY() && inner.getMaxY() > view.getMaxY() + 1) return true;
    if (middle.y < view.getMidY() && inner.getMinY() < view.getMinY() - 1) return true;
    if (middle.x >= view.getMidX() && inner.getMaxX() > view.getMaxX() + 1) return true;
    return middle.x < view.getMidX() && inner.getMinX() < view.getMinX() - 1;
}

// A label of a scrolling list that a picture drawn after it, outside the list, covers in part or whole
// where the list scrolls on: the text shows cut there until the player scrolls it into view.
bool underOverlay(const cocos2d::Label* label, const std::vector<cocos2d::Node*>& order, const Window& window) {
    const auto at = std::find(order.begin(), order.end(), label);
    if (at == order.end()) return false;
    const cocos2d::Rect r = worldRect(label);
    for (auto later = at + 1; later != order.end(); ++later) {
        const cocos2d::Node* over = *later;
        if (related(over, label) || !coversLikeAPicture(over) || invisible(over)) continue;
        if (!empty(intersection(intersection(worldRect(over), clipFor(over, window.visible)), r)) &&
            scrollsOutFromUnder(label, over))
            return true;
    }
    return false;
}

// The largest part of r that the cover leaves in view: the strip below, above, left or right of it.
cocos2d::Rect leftInView(const cocos2d::Rect& r, const cocos2d::Rect& cover) {
    const cocos2d::Rect c = intersection(r, cover);
    if (empty(c)) return r;
    const cocos2d::Rect strips[] = {
        cocos2d::Rect(r.getMinX(), r.getMinY(), r.size.width, c.getMinY() - r.getMinY()),
        cocos2d::Rect(r.getMinX(), c.getMaxY(), r.size.width, r.getMaxY() - c.getMaxY()),
        cocos2d::Rect(r.getMinX(), r.getMinY(), c.getMinX() - r.getMinX(), r.size.height),
        cocos2d::Rect(c.getMaxX(), r.getMinY(), r.getMaxX() - c.getMaxX(), r.size.height)};
    cocos2d::Rect best;
    for (const cocos2d::Rect& strip : strips) {
        if (!empty(strip) && strip.size.width * strip.size.height > best.size.width * best.size.height) best = strip;
    }
    return best;
}

// The part of a label's shown rectangle left in view by the pictures outside its list that it scrolls
// out from under (the title bar, a banner): its letters there are what the player reads now, and the
// rest is read once the list is scrolled. Empty when nothing of it is in view.
cocos2d::Rect readablePart(const cocos2d::Label* label, cocos2d::Rect seen, const std::vector<cocos2d::Node*>& order,
                           const Window& window) {
    const auto at = std::find(order.begin(), order.end(), label);
    if (at == order.end()) return seen;
    for (auto later = at + 1; later != order.end() && !empty(seen); ++later) {
        const cocos2d::Node* over = *later;
        if (related(over, label) || !coversLikeAPicture(over) || invisible(over)) continue;
        const cocos2d::Rect cover = intersection(worldRect(over), clipFor(over, window.visible));
        if (!empty(intersection(cover, seen)) && scrollsOutFromUnder(label, over)) seen = leftInView(seen, cover);
    }
    return seen;
}

std::string rectText(const cocos2d::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f x %.0f)", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return text;
}

bool inside(const cocos2d::Rect& inner, const cocos2d::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - kEdgeSlack &&
           inner.getMaxX() <= outer.getMaxX() + kEdgeSlack &&
           inner.getMinY() >= outer.getMinY() - kEdgeSlack && inner.getMaxY() <= outer.getMaxY() + kEdgeSlack;
}

// A label whose text was made from a template with a value left empty or not filled in.
bool looksUnfilled(const std::string& text) {
    static const std::regex gaps(R"(  |^\s|\s$| '|\(\s*\)|\{\{[^}]*\}\}|\{[A-Za-z_0-9]+\}|%[0-9.]*[@sdfiu])");
    return std::regex_search(text, gaps);
}

// The average colour behind the text: the bare frame's pixels where the text drew (where the frame
// with the labels differs from the bare one), or the whole rectangle when the text drew nothing.
void behindText(const cctest::RgbaImage& frame, const cctest::RgbaImage& bare, const Window& window,
                const cocos2d::Rect& r, uint8_t out[3]) {
    const int x0 = std::clamp(window.column(r.getMinX()), 0, bare.width - 1);
    const int x1 = std::clamp(window.column(r.getMaxX()), 0, bare.width - 1);
    const int y0 = std::clamp(window.row(r.getMaxY()), 0, bare.height - 1);
    const int y1 = std::clamp(window.row(r.getMinY()), 0, bare.height - 1);
    double inked[3] = {0, 0, 0}, all[3] = {0, 0, 0};
    int inkedCount = 0, allCount = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const uint8_t* p = bare.at(x, y);
            const uint8_t* q = frame.at(x, y);
            const bool ink = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
            for (int c = 0; c < 3; ++c) {
                all[c] += p[c];
                if (ink) inked[c] += p[c];
            }
            ++allCount;
            inkedCount += ink ? 1 : 0;
        }
    }
    const double* sum = inkedCount ? inked : all;
    const int count = inkedCount ? inkedCount : allCount;
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(count ? sum[c] / count + 0.5 : 0);
}

void textColour(const cocos2d::Label* label, uint8_t out[3]) {
    const cocos2d::Color3B node = label->getDisplayedColor();
    const cocos2d::Color4B text = label->getTextColor();
    out[0] = static_cast<uint8_t>(text.r * node.r / 255);
    out[1] = static_cast<uint8_t>(text.g * node.g / 255);
    out[2] = static_cast<uint8_t>(text.b * node.b / 255);
}

void auditControls(cocos2d::Node* root, const Window& window, std::vector<std::string>& faults) {
    std::vector<cocos2d::Node*> order;
    drawingOrder(root, order);
    const std::vector<Control> controls = controlsUnder(root, window);
    for (const Control& c : controls) {
        if (!scrolled(c.node) && !inside(shownRect(c.node), window.visible)) {
            faults.push_back(c.name + " lies outside the window: " + rectText(shownRect(c.node)));
        }
        for (const Control& other : controls) {
            if (other.drawOrder <= c.drawOrder || related(other.node, c.node)) continue;
            if (other.rect.containsPoint(c.centre)) {
                faults.push_back("a tap on the middle of " + c.name + " reaches " + other.name);
            }
        }
        for (size_t i = static_cast<size_t>(c.drawOrder) + 1; i < order.size(); ++i) {
            const cocos2d::Node* over = order[i];
            if (related(over, c.node) || !coversLikeAPicture(over) || invisible(over)) continue;
            if (isControl(over) || scrollsOutFromUnder(c.node, over)) continue;
            if (intersection(worldRect(over), clipFor(over, window.visible)).containsPoint(c.centre)) {
                faults.push_back(c.name + " is hidden under " + describe(over));
                break;
            }
        }
    }
}

// Behind-the-text colours are averages: a few levels either way are the same colour.
bool nearColour(const uint8_t a[3], uint8_t r, uint8_t g, uint8_t b, int spread) {
    return std::abs(a[0] - r) <= spread && std::abs(a[1] - g) <= spread && std::abs(a[2] - b) <= spread;
}

bool isFixed(const uint8_t ink[3], const uint8_t behind[3], const std::vector<FixedColour>& fixedColours) {
    return std::any_of(fixedColours.begin(), fixedColours.end(), [&](const FixedColour& c) {
        if (c.r != ink[0] || c.g != ink[1] || c.b != ink[2]) return false;
        return !c.onlyOnBackground || nearColour(behind, c.backR, c.backG, c.backB, c.backSpread);
    });
}

// A part of a line made of several texts side by side starts with the blank that parts it from the text
// before it: its left edge meets that text's right edge at the same height.
bool continuesALine(const cocos2d::Label* label) {
    const std::string& text = label->getString();
    if (text.size() < 2 || text[0] != ' ' || text[1] == ' ' || label->getParent() == nullptr) return false;
    const cocos2d::Rect own = worldRect(label);
    for (const cocos2d::Node* sibling : label->getParent()->getChildren()) {
        if (sibling == label || !sibling->isVisible()) continue;
        const cocos2d::Rect other = worldRect(sibling);
        if (std::abs(other.getMaxX() - own.getMinX()) <= 1 && std::abs(other.getMidY() - own.getMidY()) <= 1)
            return true;
    }
    return false;
}

void auditLabel(const cocos2d::Label* label, const Window& window, const cctest::RgbaImage& frame,
                const cctest::RgbaImage& bare, const std::vector<FixedColour>& fixedColours,
                const std::vector<cocos2d::Node*>& order, std::vector<std::string>& faults) {
    const std::string& text = label->getString();
    const std::string name = "label \"" + text + "\"";
    const cocos2d::Rect rect = worldRect(label);
    const cocos2d::Rect clip = clipFor(label, window.visible);
    const cocos2d::Rect seen = intersection(rect, clip);
    if (empty(seen)) return;
    if (!scrolled(label) && !inside(rect, window.visible)) {
        faults.push_back(name + " lies outside the window: " + rectText(rect));
    }
    if (looksUnfilled(text) && !continuesALine(label)) faults.push_back(name + " has a value missing");
    const cocos2d::Size box = label->getDimensions();
    auto* mutableLabel = const_cast<cocos2d::Label*>(label);
    if (box.height > 0 &&
        mutableLabel->getStringNumLines() * label->getLineHeight() > box.height + kEdgeSlack) {
        faults.push_back(name + " needs more lines than its box holds");
    }
    // A text partly scrolled under the title bar or a banner is read where it shows; one wholly under
    // it shows nothing to read until the list is scrolled.
    const cocos2d::Rect readable = readablePart(label, seen, order, window);
    if (empty(readable)) return;
    uint8_t ink[3], behind[3];
    textColour(label, ink);
    behindText(frame, bare, window, readable, behind);
    if (isFixed(ink, behind, fixedColours)) return;
    double best = contrast(ink, behind);
    if (label->getOutlineSize() > 0) {
        const cocos2d::Color4F e = label->getEffectColor();
        const uint8_t edge[3] = {static_cast<uint8_t>(e.r * 255), static_cast<uint8_t>(e.g * 255),
                                 static_cast<uint8_t>(e.b * 255)};
        best = std::max(best, contrast(edge, behind));
    }
    if (best < kMinContrast) {
        char detail[128];
        std::snprintf(detail, sizeof detail, " has contrast %.2f (text %d,%d,%d on %d,%d,%d)", best, ink[0],
                      ink[1], ink[2], behind[0], behind[1], behind[2]);
        faults.push_back(name + detail);
    }
}

void auditButtonTitles(const std::vector<Control>& controls, std::vector<std::string>& faults) {
    for (const Control& c : controls) {
        const auto* button = dynamic_cast<const cocos2d::ui::Button*>(c.node);
        const cocos2d::Label* title = button ? button->getTitleRenderer() : nullptr;
        if (!title || !title->isVisible() || title->getString().empty()) continue;
        if (!inside(worldRect(title), worldRect(c.node))) {
            faults.push_back("the title \"" + title->getString() + "\" is wider or taller than " + c.name);
        }
    }
}

void collectLabels(cocos2d::Node* node, std::vector<const cocos2d::Label*>& out) {
    if (!node->isVisible()) return;
    if (const auto* label = dynamic_cast<const cocos2d::Label*>(node)) {
        if (!label->getString().empty() && label->getDisplayedOpacity() > 0) out.push_back(label);
    }
    for (cocos2d::Node* child : node->getChildren()) collectLabels(child, out);
}

}  // namespace

int Window::column(float x) const {
    return static_cast<int>(std::floor(x * scaleX + viewport.x));
}

int Window::row(float y) const {
    return frameHeight - 1 - static_cast<int>(std::floor(y * scaleY + viewport.y));
}

bool shown(const cocos2d::Node* node) {
    for (const cocos2d::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

std::string describe(const cocos2d::Node* node) {
    std::string text = className(node);
    if (const cocos2d::Node* parent = node->getParent()) text += " (in " + className(parent) + ")";
    if (const auto* button = dynamic_cast<const cocos2d::ui::Button*>(node)) {
        if (button->getTitleRenderer() && !button->getTitleRenderer()->getString().empty()) {
            text += " \"" + button->getTitleRenderer()->getString() + "\"";
        }
    }
    if (!node->getName().empty()) text += " '" + node->getName() + "'";
    if (isBuilderRow(node)) {
        text += " row";
        for (const cocos2d::Node* child : node->getChildren()) {
            if (const auto* label = dynamic_cast<const cocos2d::Label*>(child); label && !label->getString().empty()) {
                text += " \"" + label->getString() + "\"";
                break;
            }
        }
    }
    return text + " at " + rectText(shownRect(node));
}

std::vector<Control> controlsUnder(cocos2d::Node* root, const Window& window) {
    std::vector<cocos2d::Node*> order;
    drawingOrder(root, order);
    std::vector<Control> controls;
    for (size_t i = 0; i < order.size(); ++i) {
        cocos2d::Node* node = order[i];
        if (!isControl(node) || invisible(node)) continue;
        Control c;
        c.node = node;
        c.name = describe(node);
        c.rect = intersection(shownRect(node), clipFor(node, window.visible));
        if (empty(c.rect)) continue;
        c.centre = cocos2d::Vec2(c.rect.getMidX(), c.rect.getMidY());
        c.drawOrder = static_cast<int>(i);
        controls.push_back(c);
    }
    return controls;
}

namespace {

// A control drawn over the middle of a text hides it: a "+" over its count, a button over its caption.
void auditCoveredLabels(cocos2d::Node* root, const Window& window,
                        const std::vector<const cocos2d::Label*>& labels, std::vector<std::string>& faults) {
    std::vector<cocos2d::Node*> order;
    drawingOrder(root, order);
    const std::vector<Control> controls = controlsUnder(root, window);
    for (const cocos2d::Label* label : labels) {
        // A blank line shows nothing a control could hide.
        if (label->getString().find_first_not_of(" ") == std::string::npos) continue;
        const auto at = std::find(order.begin(), order.end(), label);
        if (at == order.end()) continue;
        const int index = static_cast<int>(at - order.begin());
        const cocos2d::Rect r = worldRect(label);
        const cocos2d::Vec2 middle(r.getMidX(), r.getMidY());
        for (const Control& c : controls) {
            if (c.drawOrder <= index || related(c.node, label) || scrollsOutFromUnder(label, c.node)) continue;
            if (c.rect.containsPoint(middle)) {
                faults.push_back("label \"" + label->getString() + "\" is covered by " + c.name);
            }
        }
    }
}

// The world pixel scale of a node: how many of its own points one world point is, upwards.
float worldScaleY(const cocos2d::Node* node) {
    const cocos2d::AffineTransform t = node->getNodeToWorldAffineTransform();
    return std::sqrt(t.c * t.c + t.d * t.d);
}

// A picture drawn after a text over much of it hides it ("Hard" under a star): any opaque sprite, not
// only a control.
void auditLabelsUnderPictures(cocos2d::Node* root, const Window& window,
                              const std::vector<const cocos2d::Label*>& labels, std::vector<std::string>& faults) {
    std::vector<cocos2d::Node*> order;
    drawingOrder(root, order);
    for (const cocos2d::Label* label : labels) {
        if (label->getString().find_first_not_of(" ") == std::string::npos) continue;
        const auto at = std::find(order.begin(), order.end(), label);
        if (at == order.end()) continue;
        const cocos2d::Rect r = intersection(worldRect(label), clipFor(label, window.visible));
        if (empty(r)) continue;
        for (auto later = at + 1; later != order.end(); ++later) {
            const cocos2d::Node* over = *later;
            if (related(over, label) || !coversLikeAPicture(over) || invisible(over) || isControl(over)) continue;
            if (scrollsOutFromUnder(label, over)) continue;
            const cocos2d::Rect covered = intersection(intersection(worldRect(over), clipFor(over, window.visible)), r);
            if (empty(covered)) continue;
            // A text wholly under a picture is put away (a closed tray under the title bar); one partly
            // under it shows cut.
            const float part = covered.size.width * covered.size.height / (r.size.width * r.size.height);
            if (part >= 0.3f && part < 0.95f) {
                faults.push_back("label \"" + label->getString() + "\" is covered by the picture " + describe(over));
                break;
            }
        }
    }
}

// The card of a builder row: its row picture with the edge pieces on it. The list's shadow strips hang
// from the first and last rows under their cards (drawn beneath them): a text on a strip is off its card.
cocos2d::Rect cardOf(const cocos2d::Node* row) {
    cocos2d::Rect card;
    for (const cocos2d::Node* child : row->getChildren()) {
        if (!child->isVisible() || child->getLocalZOrder() < 0 || dynamic_cast<const cocos2d::Sprite*>(child) == nullptr)
            continue;
        cocos2d::Rect piece = worldRect(child);
        unitePictures(child, piece);
        if (empty(piece)) continue;
        if (empty(card)) {
            card = piece;
            continue;
        }
        const float left = std::min(card.getMinX(), piece.getMinX());
        const float bottom = std::min(card.getMinY(), piece.getMinY());
        card = cocos2d::Rect(left, bottom, std::max(card.getMaxX(), piece.getMaxX()) - left,
                             std::max(card.getMaxY(), piece.getMaxY()) - bottom);
    }
    return empty(card) ? shownRect(row) : card;
}

// The row or card a text belongs to: the card of the nearest builder row above it, else the nearest
// picture above it that holds the text's middle (a caption beside its icon belongs to no card).
const cocos2d::Node* holderOf(const cocos2d::Label* label, cocos2d::Rect* rect) {
    const cocos2d::Rect own = worldRect(label);
    const cocos2d::Vec2 middle(own.getMidX(), own.getMidY());
    for (const cocos2d::Node* up = label->getParent(); up; up = up->getParent()) {
        if (isBuilderRow(up)) {
            *rect = cardOf(up);
            return up;
        }
        if (dynamic_cast<const cocos2d::Sprite*>(up) == nullptr || empty(worldRect(up))) continue;
        if (!worldRect(up).containsPoint(middle)) return nullptr;
        *rect = worldRect(up);
        return up;
    }
    return nullptr;
}

void auditTextInRows(const std::vector<const cocos2d::Label*>& labels, std::vector<std::string>& faults) {
    for (const cocos2d::Label* label : labels) {
        if (label->getString().find_first_not_of(" ") == std::string::npos) continue;
        cocos2d::Rect holder;
        const cocos2d::Node* row = holderOf(label, &holder);
        if (!row) continue;
        // A line's box is taller than its letters: its middle three fifths must lie in the row.
        cocos2d::Rect text = worldRect(label);
        text.origin.y += text.size.height * 0.2f;
        text.size.height *= 0.6f;
        if (!inside(text, holder)) {
            faults.push_back("label \"" + label->getString() + "\" " + rectText(worldRect(label)) +
                             " runs out of its row " + describe(row));
        }
    }
}

// The height of a text's letters in window pixels as the font draws them at its size and the window's
// scale: from the font itself, opened afresh at the content scale in use.
float expectedInk(const cocos2d::Label* label, const Window& window) {
    const cocos2d::TTFConfig& config = label->getTTFConfig();
    const float contentScale = cocos2d::Director::getInstance()->getContentScaleFactor();
    static std::map<std::pair<std::string, float>, std::map<char16_t, std::pair<float, float>>> extents;
    static float extentsScale = 0;
    if (extentsScale != contentScale) extents.clear();
    extentsScale = contentScale;
    auto& glyphs = extents[{config.fontFilePath, config.fontSize}];
    std::u16string text;
    if (!cocos2d::StringUtils::UTF8ToUTF16(label->getString(), text)) return 0;
    cocos2d::FontFreeType* font = nullptr;
    float top = -1e9f, bottom = 1e9f;
    for (char16_t c : text) {
        if (c == u' ') continue;
        auto found = glyphs.find(c);
        if (found == glyphs.end()) {
            if (!font) font = cocos2d::FontFreeType::create(config.fontFilePath, config.fontSize,
                                                            cocos2d::GlyphCollection::DYNAMIC, nullptr);
            if (!font) return 0;
            long width = 0, height = 0;
            cocos2d::Rect box;
            int advance = 0;
            font->getGlyphBitmap(c, width, height, box, advance);
            found = glyphs.emplace(c, std::make_pair(-box.origin.y, -box.origin.y - box.size.height)).first;
        }
        if (found->second.first == found->second.second) continue;
        top = std::max(top, found->second.first);
        bottom = std::min(bottom, found->second.second);
    }
    if (font) font->release();
    if (top <= bottom) return 0;
    return (top - bottom) / contentScale * worldScaleY(label) * window.scaleY;
}

int colourDistance(const uint8_t* a, const uint8_t b[3]) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Another text whose box overlaps the measured one's, with the colour its letters draw in.
struct OtherText {
    cocos2d::Rect rect;
    uint8_t colour[3];
};

// Rows of window pixels where the text drew (the frame differs from the bare one) inside its box.
// Where another text's box overlaps (a title's descenders over its subtitle's capitals), a pixel counts
// only when it is nearer this text's colour than the other's; texts of one colour leave the overlap out.
int measuredInk(const cocos2d::Label* label, const std::vector<const cocos2d::Label*>& labels, const Window& window,
                const cctest::RgbaImage& frame, const cctest::RgbaImage& bare) {
    const cocos2d::Rect r = intersection(worldRect(label), window.visible);
    if (empty(r)) return 0;
    uint8_t own[3];
    textColour(label, own);
    std::vector<OtherText> others;
    for (const cocos2d::Label* other : labels) {
        if (other == label || empty(intersection(worldRect(other), r))) continue;
        OtherText text{worldRect(other), {}};
        textColour(other, text.colour);
        others.push_back(text);
    }
    const int x0 = std::clamp(window.column(r.getMinX()), 0, frame.width - 1);
    const int x1 = std::clamp(window.column(r.getMaxX()), 0, frame.width - 1);
    const int y0 = std::clamp(window.row(r.getMaxY()), 0, frame.height - 1);
    const int y1 = std::clamp(window.row(r.getMinY()), 0, frame.height - 1);
    int first = -1, last = -1;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const cocos2d::Vec2 point((x + 0.5f - window.viewport.x) / window.scaleX,
                                      (window.frameHeight - 1 - y + 0.5f - window.viewport.y) / window.scaleY);
            const uint8_t* p = bare.at(x, y);
            const uint8_t* q = frame.at(x, y);
            if (std::any_of(others.begin(), others.end(), [&](const OtherText& o) {
                    return o.rect.containsPoint(point) && colourDistance(q, o.colour) <= colourDistance(q, own);
                }))
                continue;
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 90) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// Letters drawn at the size the font gives for the label's size and the window's scale: a text made
// for another scale shows at half or double its size.
void auditInkHeight(const std::vector<const cocos2d::Label*>& labels, const Window& window,
                    const cctest::RgbaImage& frame, const cctest::RgbaImage& bare,
                    const std::vector<cocos2d::Node*>& order, std::vector<std::string>& faults) {
    for (const cocos2d::Label* label : labels) {
        auto* mutableLabel = const_cast<cocos2d::Label*>(label);
        if (label->getLabelType() != cocos2d::Label::LabelType::TTF || mutableLabel->getStringNumLines() != 1)
            continue;
        if (!inside(worldRect(label), clipFor(label, window.visible)) || underOverlay(label, order, window)) continue;
        float expected = expectedInk(label, window);
        if (expected < 6) continue;
        if (label->getOutlineSize() > 0) expected += 2 * label->getOutlineSize() * worldScaleY(label) * window.scaleY;
        // A shadow lengthens the ink by its offset only where it stands out from what lies behind it: a
        // faint shadow (a third of black on a dark button) leaves the letters' own height.
        const float shadow = label->isShadowEnabled()
                                 ? std::abs(label->getShadowOffset().height) * worldScaleY(label) * window.scaleY
                                 : 0;
        const int measured = measuredInk(label, labels, window, frame, bare);
        // Nothing drawn is a matter of contrast or cover, told by those checks.
        if (measured == 0) continue;
        const bool tooSmall = measured < expected - (0.15f * expected + 1.5f);
        const bool tooLarge = measured > expected + shadow + 0.15f * (expected + shadow) + 1.5f;
        if (tooSmall || tooLarge) {
            char detail[160];
            std::snprintf(detail, sizeof detail, " is drawn %d px high where its size %.1f gives %.0f px",
                          measured, label->getTTFConfig().fontSize * worldScaleY(label),
                          tooSmall ? expected : expected + shadow);
            faults.push_back("label \"" + label->getString() + "\"" + detail);
        }
    }
}

bool isPortrait(const cocos2d::Node* node) {
    const cocos2d::Rect r = worldRect(node);
    return node->isVisible() && dynamic_cast<const cocos2d::Sprite*>(node) && r.size.width >= 20 &&
           std::abs(r.size.width - r.size.height) <= 0.1f * r.size.width;
}

// A player's picture whose first line is blank: the name that goes with the picture is missing.
void auditEmptyNames(cocos2d::Node* node, std::vector<std::string>& faults) {
    if (!node->isVisible()) return;
    const cocos2d::Label* first = nullptr;
    for (cocos2d::Node* child : node->getChildren()) {
        if (const auto* label = dynamic_cast<const cocos2d::Label*>(child); label && label->isVisible()) {
            first = label;
            break;
        }
    }
    // A button's title line is its own (an image button has none).
    const bool button = dynamic_cast<const cocos2d::ui::Widget*>(node) != nullptr;
    if (first && !button && first->getString().find_first_not_of(" ") == std::string::npos) {
        for (cocos2d::Node* sibling : node->getChildren()) {
            if (isPortrait(sibling)) {
                const cocos2d::Node* child = first;
                faults.push_back("an empty text " + describe(child) + " stands beside the picture " +
                                 describe(sibling));
                break;
            }
        }
    }
    for (cocos2d::Node* child : node->getChildren()) auditEmptyNames(child, faults);
}

// A screen's title bar shows whole.
void auditTitles(cocos2d::Node* node, const Window& window, std::vector<std::string>& faults) {
    if (!node->isVisible()) return;
    if (className(node).find("TitleBar") != std::string::npos && !empty(worldRect(node)) &&
        !inside(worldRect(node), window.visible)) {
        faults.push_back("the title " + describe(node) + " lies outside the window");
    }
    for (cocos2d::Node* child : node->getChildren()) auditTitles(child, window, faults);
}

}  // namespace

std::vector<std::string> audit(cocos2d::Node* root, const Window& window, const cctest::RgbaImage& frame,
                               const cctest::RgbaImage& bare, const std::vector<FixedColour>& fixedColours) {
    std::vector<std::string> faults;
    auditControls(root, window, faults);
    auditButtonTitles(controlsUnder(root, window), faults);
    std::vector<const cocos2d::Label*> labels;
    collectLabels(root, labels);
    auditCoveredLabels(root, window, labels, faults);
    auditLabelsUnderPictures(root, window, labels, faults);
    std::vector<cocos2d::Node*> order;
    drawingOrder(root, order);
    auditTextInRows(labels, faults);
    auditInkHeight(labels, window, frame, bare, order, faults);
    auditEmptyNames(root, faults);
    auditTitles(root, window, faults);
    for (const cocos2d::Label* label : labels) auditLabel(label, window, frame, bare, fixedColours, order, faults);
    return faults;
}

Ink inkOf(const cocos2d::Label* label, cocos2d::Node* root, const Window& window, const cctest::RgbaImage& frame,
          const cctest::RgbaImage& bare) {
    std::vector<const cocos2d::Label*> labels;
    collectLabels(root, labels);
    Ink ink;
    ink.drawn = measuredInk(label, labels, window, frame, bare);
    ink.due = expectedInk(label, window);
    return ink;
}

void printTree(const cocos2d::Node* root, int depth) {
    if (!root->isVisible()) return;
    std::string text = std::string(static_cast<size_t>(depth) * 2, ' ') + describe(root);
    if (const auto* label = dynamic_cast<const cocos2d::Label*>(root)) text += " \"" + label->getString() + "\"";
    std::printf("%s\n", text.c_str());
    for (const cocos2d::Node* child : root->getChildren()) printTree(child, depth + 1);
}

std::vector<cocos2d::Node*> hideLabels(cocos2d::Node* root) {
    std::vector<const cocos2d::Label*> labels;
    collectLabels(root, labels);
    std::vector<cocos2d::Node*> hidden;
    for (const cocos2d::Label* label : labels) {
        auto* node = const_cast<cocos2d::Label*>(label);
        node->setVisible(false);
        hidden.push_back(node);
    }
    return hidden;
}

double contrast(const uint8_t a[3], const uint8_t b[3]) {
    auto luminance = [](const uint8_t c[3]) {
        double channel[3];
        for (int i = 0; i < 3; ++i) {
            const double v = c[i] / 255.0;
            channel[i] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return 0.2126 * channel[0] + 0.7152 * channel[1] + 0.0722 * channel[2];
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

cctest::RgbaImage shrink(const cctest::RgbaImage& image, int maxWidth) {
    const int factor = std::max(1, (image.width + maxWidth - 1) / maxWidth);
    cctest::RgbaImage out;
    out.width = image.width / factor;
    out.height = image.height / factor;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const uint8_t* p = image.at(x * factor + dx, y * factor + dy);
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            uint8_t* o = out.pixels.data() + (static_cast<size_t>(y) * out.width + x) * 4;
            for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>(sum[c] / (factor * factor));
        }
    }
    return out;
}

}  // namespace screenaudit
