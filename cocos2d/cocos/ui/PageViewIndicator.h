#pragma once

#include <string>

#include "2d/ProtectedNode.h"
#include "2d/Sprite.h"
#include "base/Vector.h"
#include "ui/ScrollView.h"

NS_CC_BEGIN

namespace ui {

// A row (or column) of dots, one per page, with a marker over the dot of the current page. The dots are
// centred on the indicator's position; a vertical indicator runs from top to bottom.
class PageViewIndicator : public ProtectedNode {
public:
    static PageViewIndicator* create();

    void setDirection(ScrollView::Direction direction);
    // Makes exactly numberOfTotalPages dots.
    void reset(ssize_t numberOfTotalPages);
    // Moves the marker over the dot of the page; an index naming no dot leaves it where it is.
    void indicate(ssize_t index);

    void setSpaceBetweenIndexNodes(float spaceBetweenIndexNodes);
    float getSpaceBetweenIndexNodes() const { return _spaceBetweenIndexNodes; }
    void setIndexNodesScale(float indexNodesScale);
    float getIndexNodesScale() const { return _indexNodesScale; }
    void setIndexNodesColor(const Color3B& indexNodesColor);
    const Color3B& getIndexNodesColor() const { return _indexNodesColor; }
    // Dots (and the marker) from an image file or a sprite frame in place of the built-in disc.
    void setIndexNodesTexture(const std::string& texName, Widget::TextureResType texType);

    const Vector<Sprite*>& getIndexNodes() const { return _indexNodes; }
    Sprite* getCurrentIndexNode() const { return _currentIndexNode; }

    bool init() override;

protected:
    PageViewIndicator() = default;
    ~PageViewIndicator() override;

    void increaseNumberOfPages();
    void decreaseNumberOfPages();
    void rearrange();

    ScrollView::Direction _direction = ScrollView::Direction::HORIZONTAL;
    Vector<Sprite*> _indexNodes;
    Sprite* _currentIndexNode = nullptr;
    // 8-point grey dots 8 points apart under a white marker of the same size.
    float _spaceBetweenIndexNodes = 8;
    float _indexNodesScale = 0.25f;
    Color3B _indexNodesColor = Color3B(128, 128, 128);
    bool _useDefaultTexture = true;
    std::string _indexNodesTextureFile;
    Widget::TextureResType _indexNodesTexType = Widget::TextureResType::LOCAL;

private:
    Sprite* createIndexSprite() const;
};

}  // namespace ui

NS_CC_END
