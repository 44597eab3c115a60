#pragma once

#include <string>

#include "2d/Component.h"
#include "math/Vec2.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

namespace ui {

// Docks its owner inside the owner's parent: by edge and margin, or by a percentage of the parent's
// size and position. Refreshing it re-docks the owner and then the owner's own docked children.
class LayoutComponent : public Component {
public:
    enum class HorizontalEdge { None = 0, Left = 1, Right = 2, Center = 3 };
    enum class VerticalEdge { None = 0, Bottom = 1, Top = 2, Center = 3 };

    // The name the component is attached under.
    static const std::string kComponentName;

    static LayoutComponent* create();
    bool init() override;

    void setUsingPercentContentSize(bool use);
    void setPercentContentSize(const Vec2& percent);
    void setPercentWidth(float percentWidth);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentHeight(float percentHeight);
    float getPercentHeight() const { return _percentHeight; }

    // Edge docking: no caller in the engine needs it, but the refresh honours it.
    void setHorizontalEdge(HorizontalEdge edge) { _horizontalEdge = edge; }
    void setVerticalEdge(VerticalEdge edge) { _verticalEdge = edge; }
    void setLeftMargin(float margin) { _leftMargin = margin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    void setStretchWidthEnabled(bool stretch) { _isStretchWidthEnabled = stretch; }
    void setStretchHeightEnabled(bool stretch) { _isStretchHeightEnabled = stretch; }
    void setPositionPercentXEnabled(bool enabled) { _usingPositionPercentX = enabled; }
    void setPositionPercentX(float percent) { _positionPercentX = percent; }
    void setPositionPercentYEnabled(bool enabled) { _usingPositionPercentY = enabled; }
    void setPositionPercentY(float percent) { _positionPercentY = percent; }

    void refreshHorizontalMargin();
    void refreshVerticalMargin();
    void refreshLayout();

    void setActiveEnabled(bool enable) { _actived = enable; }

protected:
    LayoutComponent() = default;

    void redockChildren();

    HorizontalEdge _horizontalEdge = HorizontalEdge::None;
    VerticalEdge _verticalEdge = VerticalEdge::None;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0.0f;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0.0f;
    bool _isStretchWidthEnabled = false;
    bool _isStretchHeightEnabled = false;
    float _percentWidth = 0.0f;
    bool _usingPercentWidth = false;
    float _percentHeight = 0.0f;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

}  // namespace ui

NS_CC_END
