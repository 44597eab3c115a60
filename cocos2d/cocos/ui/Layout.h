/*
 * Couples a container widget to interchangeable arranging strategies and to deferred drawing. The
 * container creates a manager, which reads size and children back through a small interface, so
 * managers need not know the concrete class. Arranging hangs on a dirty flag, while clipping wraps
 * the drawing of the children in render commands stored in the object itself. Focus search
 * compares widgets by world-space distance and hands the choice of child to a replaceable
 * function.
 */
#pragma once

#include <functional>
#include <string>

#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "ui/Widget.h"

NS_CC_BEGIN

class DrawNode;
// Forward declarations are enough for types held only by pointer; CustomCommand and GroupCommand
// are members by value, so their headers must be included above.
class LayerColor;
class LayerGradient;
class StencilStateManager;

namespace ui {

class LayoutManager;
class Scale9Sprite;

// What the layout managers see of a container.
class LayoutProtocol {
public:
    // Virtual so that destroying a container through this interface runs the full destructor
    // chain.
    virtual ~LayoutProtocol() = default;
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    // Returns a reference, not a snapshot: adding or removing children while walking it
    // invalidates the iteration.
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

// The container widget: paints a background (solid colour, gradient or nine-slice image), clips its
// content to its rectangle (stencil or scissor), arranges its widget children with the manager of its
// layout type, and is the unit of directional focus navigation.
class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    static Layout* create();
    // Same job as create(), but typed as Ref* so that a generic factory can hold it as a function
    // pointer without knowing the class.
    static Ref* createInstance();

    // --- Background ---
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _cColor; }
    // The gradient pair lives in _gStartColor and _gEndColor, apart from the solid _cColor, so
    // getBackGroundColor() never reports a gradient colour.
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _gStartColor; }
    const Color3B& getBackGroundEndColor() const { return _gEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    const Vec2& getBackGroundColorVector() const { return _alongVector; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    // This getter and the two below hand out the raw pointer, which is null until the matching
    // background node has been created; callers must test it.
    Scale9Sprite* getBackGroundImage() const { return _backGroundImage; }
    LayerColor* getColorRender() const { return _colorRender; }
    LayerGradient* getGradientRender() const { return _gradientRender; }

    // --- Clipping ---
    virtual void setClippingEnabled(bool enabled);
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    // Not const, unlike the getters around it, because the rectangle is cached and may have to be
    // recomputed here. The reference points at that cache, so copy it if it must outlive a later
    // move or resize.
    const Rect& getClippingRect();
    DrawNode* getClippingStencil() const { return _clippingStencil; }

    // --- Arranging ---
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    virtual void forceDoLayout();
    virtual void requestDoLayout();
    bool isLayoutDirty() const { return _doLayoutDirty; }
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    // Managers arrange within the node's own content size, in unscaled local units.
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }

    // --- Focus ---
    Size getLayoutAccumulatedSize() const;
    bool isLoopFocus() const { return _loopFocus; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // Picks the index of the child that receives focus. Its signature matches
    // findNearestChildWidgetIndex() and findFarthestChildWidgetIndex() once bound to an object, so
    // either can be stored here. Calling an empty std::function throws, so it must be set before
    // use.
    std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

    // --- Node ---
    std::string getDescription() const override;
    // All four overloads are overridden together: declaring just one here would hide the others
    // from calls made through a Layout pointer.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    // Default arguments are chosen by the static type of the pointer, so this one must stay equal
    // to the base class default.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    bool init() override;

protected:
    // Constructor and destructor are protected: instances come from create() and go through
    // reference counting, never from the stack.
    Layout();
    ~Layout() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    // The source arrives as a plain Widget and has to be cast down. A subclass with fields of its
    // own overrides this together with createCloneInstance(), and calls this version to keep the
    // container's settings.
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void addBackGroundImage();
    void supplyTheLayoutParameterLackToChild(Widget* child);
    // Takes the same arguments as visit(), as does the scissor variant, so visit() can pass them
    // on unchanged to the path chosen by the clipping type.
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void setStencilClippingSize(const Size& size);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    void updateBackGroundImageColor();
    void updateBackGroundImageOpacity();
    void updateBackGroundImageRGBA();
    // Takes no arguments, so the file name and texture type have to be stored in the fields
    // beforehand.
    void loadBackGroundImage();

    // Focus helpers
    Vec2 getWorldCenterPoint(Widget* widget) const;
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    Widget* findFirstNonLayoutWidget();
    int findFirstFocusEnabledWidgetIndex();
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    Widget* findFocusEnabledChildWidgetByIndex(ssize_t index);
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    bool checkFocusEnabledChild() const;
    Widget* getChildWidgetByIndex(ssize_t index) const;
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* enterFocusedChild(Widget* child, Widget* current, FocusDirection direction);
    Widget* edgeFocus(Widget* current, FocusDirection direction);

    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    // Tint and opacity are kept here as well as on the sprite, so they hold a value while
    // _backGroundImage is still null.
    Color3B _backGroundImageColor = Color3B::WHITE;
    uint8_t _backGroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;
    LayerGradient* _gradientRender = nullptr;
    Color3B _cColor = Color3B::WHITE;
    Color3B _gStartColor = Color3B::WHITE;
    Color3B _gEndColor = Color3B::WHITE;
    // Points straight down, as y grows upwards: the gradient runs from the start colour at the top
    // to the end colour at the bottom.
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    uint8_t _cOpacity = 255;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr;
    // Scissor state found before the visit, kept with _clippingOldRect so that nested clipping can
    // put back the outer rectangle afterwards.
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;
    // Starts true because _clippingRect holds no computed rectangle yet.
    bool _clippingRectDirty = true;
    StencilStateManager* _stencilStateManager = nullptr;
    // The renderer keeps pointers to commands and executes them after visit() has returned, so
    // they must be members; a local would be gone by then. The group keeps the children's commands
    // between the before and after steps when the queue is sorted.
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;
    // Starts true so that a new container counts as not yet arranged.
    bool _doLayoutDirty = true;
    bool _isInterceptTouch = false;
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _isFocusPassing = false;
};

}  // namespace ui

NS_CC_END
