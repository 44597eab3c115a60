#pragma once

#include "2d/Node.h"

NS_CC_BEGIN

// A node with a second, separate list of children for a composite control's own parts. The
// ordinary child operations never see them; they paint interleaved with the ordinary children by
// local Z order and follow the node's lifecycle, camera mask, colour and opacity.
class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void cleanup() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    ProtectedNode() = default;
    virtual ~ProtectedNode();

    void disableCascadeColor() override;
    void disableCascadeOpacity() override;

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

NS_CC_END
