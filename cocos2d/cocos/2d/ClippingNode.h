#pragma once

#include "2d/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"

NS_CC_BEGIN

class StencilStateManager;

// Draws its children only where its stencil node draws (or, inverted, only where it does not),
// through one bit of the GL stencil buffer per nesting level. The stencil is not a child: it is
// visited with the clipping node's transform and follows the clipping node's lifecycle.
class ClippingNode : public Node {
public:
    static ClippingNode* create();

    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);
    float getAlphaThreshold() const;
    bool isInverted() const;
    void setInverted(bool inverted);

    virtual bool hasContent() const;
    bool init() override;
    virtual bool init(Node* stencil);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    ClippingNode();
    ~ClippingNode() override;

    void visitContent(Renderer* renderer, uint32_t flags);

    Node* _stencil = nullptr;
    StencilStateManager* _stencilStateManager = nullptr;
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmd;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmd;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(ClippingNode);
};

NS_CC_END
