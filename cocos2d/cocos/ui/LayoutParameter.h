#pragma once

#include <string>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

namespace ui {

// Distances kept free around a child by the layout managers: left, top, right, bottom.
class Margin {
public:
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    void setMargin(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    bool equals(const Margin& target) const {
        return left == target.left && top == target.top && right == target.right && bottom == target.bottom;
    }

    static const Margin ZERO;
};

// How a child wants to be placed by the layout manager of its container. A widget holds one per layout
// type; the managers read the current one.
class LayoutParameter : public Ref {
public:
    enum class Type { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    static LayoutParameter* create();

    void setMargin(const Margin& margin) { _margin = margin; }
    const Margin& getMargin() const { return _margin; }
    Type getLayoutType() const { return _layoutParameterType; }

    LayoutParameter* clone();
    virtual LayoutParameter* createCloneInstance();
    virtual void copyProperties(LayoutParameter* model);

    ~LayoutParameter() override = default;

protected:
    LayoutParameter() = default;

    Margin _margin;
    Type _layoutParameterType = Type::NONE;
};

// Anything that carries a layout parameter for the managers.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

// A place in a horizontal row or a vertical column.
class LinearLayoutParameter : public LayoutParameter {
public:
    // A row reads BOTTOM and CENTER_VERTICAL (anything else is the top); a column reads RIGHT and
    // CENTER_HORIZONTAL (anything else is the left).
    enum class LinearGravity {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6
    };

    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { _linearGravity = gravity; }
    LinearGravity getGravity() const { return _linearGravity; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

protected:
    LinearLayoutParameter() { _layoutParameterType = Type::LINEAR; }

    LinearGravity _linearGravity = LinearGravity::NONE;
};

// A place relative to the container or to a sibling found by its relative name.
class RelativeLayoutParameter : public LayoutParameter {
public:
    enum class RelativeAlign {
        NONE = 0,
        PARENT_TOP_LEFT,
        PARENT_TOP_CENTER_HORIZONTAL,
        PARENT_TOP_RIGHT,
        PARENT_LEFT_CENTER_VERTICAL,
        CENTER_IN_PARENT,
        PARENT_RIGHT_CENTER_VERTICAL,
        PARENT_LEFT_BOTTOM,
        PARENT_BOTTOM_CENTER_HORIZONTAL,
        PARENT_RIGHT_BOTTOM,
        LOCATION_ABOVE_LEFTALIGN,
        LOCATION_ABOVE_CENTER,
        LOCATION_ABOVE_RIGHTALIGN,
        LOCATION_LEFT_OF_TOPALIGN,
        LOCATION_LEFT_OF_CENTER,
        LOCATION_LEFT_OF_BOTTOMALIGN,
        LOCATION_RIGHT_OF_TOPALIGN,
        LOCATION_RIGHT_OF_CENTER,
        LOCATION_RIGHT_OF_BOTTOMALIGN,
        LOCATION_BELOW_LEFTALIGN,
        LOCATION_BELOW_CENTER,
        LOCATION_BELOW_RIGHTALIGN
    };

    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { _relativeAlign = align; }
    RelativeAlign getAlign() const { return _relativeAlign; }
    void setRelativeToWidgetName(const std::string& name) { _relativeWidgetName = name; }
    const std::string& getRelativeToWidgetName() const { return _relativeWidgetName; }
    void setRelativeName(const std::string& name) { _relativeLayoutName = name; }
    const std::string& getRelativeName() const { return _relativeLayoutName; }

    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

protected:
    RelativeLayoutParameter() { _layoutParameterType = Type::RELATIVE; }

    RelativeAlign _relativeAlign = RelativeAlign::NONE;
    std::string _relativeWidgetName;
    std::string _relativeLayoutName;
    bool _put = false;

    friend class RelativeLayoutManager;
};

}  // namespace ui

NS_CC_END
