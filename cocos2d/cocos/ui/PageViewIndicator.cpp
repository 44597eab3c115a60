/*
 * Draws a row or column of dots with a marker on one of them, all held as protected children.
 * reset sets the number of dots and lays them out; indicate then copies one dot's position to the
 * marker, so the dot has to exist first. Changes of direction, spacing and scale lay the dots out
 * again through rearrange. Dots and marker get their picture from createIndexSprite and so share
 * the texture settings.
 */
#include "ui/PageViewIndicator.h"

#include "2d/Sprite.h"
#include "base/ScreenCapture.h"
#include "ui/WidgetImages.h"

NS_CC_BEGIN

namespace ui {

namespace {

// The marker is drawn over the dots.
const int kIndexNodeZ = 0;
const int kCurrentIndexNodeZ = 1;

}  // namespace

PageViewIndicator* PageViewIndicator::create() {
    auto* node = new PageViewIndicator();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

PageViewIndicator::~PageViewIndicator() { _indexNodes.clear(); }

bool PageViewIndicator::init() {
    if (!ProtectedNode::init()) return false;
    // Other methods use the marker without a null check, so it has to exist before create hands
    // the node out. It stays hidden until reset makes a dot.
    _currentIndexNode = createIndexSprite();
    _currentIndexNode->setScale(_indexNodesScale);
    _currentIndexNode->setVisible(false);
    addProtectedChild(_currentIndexNode, kCurrentIndexNodeZ);
    return true;
}

Sprite* PageViewIndicator::createIndexSprite() const {
    Sprite* sprite = nullptr;
    if (_useDefaultTexture) {
        sprite = utils::createSpriteFromBase64(CIRCLE_IMAGE);
    } else if (_indexNodesTexType == Widget::TextureResType::LOCAL) {
        sprite = Sprite::create(_indexNodesTextureFile);
    } else {
        sprite = Sprite::createWithSpriteFrameName(_indexNodesTextureFile);
    }
    // A missing image still makes a (blank) dot, so the dots keep counting the pages.
    return sprite ? sprite : Sprite::create();
}

void PageViewIndicator::setDirection(ScrollView::Direction direction) {
    _direction = direction;
    rearrange();
}

void PageViewIndicator::reset(ssize_t numberOfTotalPages) {
    while (_indexNodes.size() < numberOfTotalPages) increaseNumberOfPages();
    while (_indexNodes.size() > numberOfTotalPages) decreaseNumberOfPages();
    // A new count shifts the centred row, so the dots are placed again. The marker does not move
    // with them; indicate does that.
    rearrange();
    _currentIndexNode->setVisible(!_indexNodes.empty());
}

void PageViewIndicator::indicate(ssize_t index) {
    if (index < 0 || index >= _indexNodes.size()) return;
    _currentIndexNode->setPosition(_indexNodes.at(index)->getPosition());
}

void PageViewIndicator::increaseNumberOfPages() {
    Sprite* node = createIndexSprite();
    node->setColor(_indexNodesColor);
    node->setScale(_indexNodesScale);
    addProtectedChild(node, kIndexNodeZ);
    _indexNodes.pushBack(node);
}

void PageViewIndicator::decreaseNumberOfPages() {
    if (_indexNodes.empty()) return;
    // The dots look alike, so the front one can go. The vector still holds it until the erase.
    removeProtectedChild(_indexNodes.front(), true);
    _indexNodes.erase(_indexNodes.begin());
}

// The first dot's scaled bounding box stands for the others. Three 8-point dots 8 points apart
// take 40 points, so their centres fall at -16, 0 and 16; in a column the sign is turned, which
// puts the first dot on top.
void PageViewIndicator::rearrange() {
    if (_indexNodes.empty()) return;
    const bool horizontal = _direction == ScrollView::Direction::HORIZONTAL;
    const Size firstSize = _indexNodes.front()->getBoundingBox().size;
    const float nodeLength = horizontal ? firstSize.width : firstSize.height;
    const auto count = static_cast<float>(_indexNodes.size());
    const float total = nodeLength * count + _spaceBetweenIndexNodes * (count - 1);
    float along = -total / 2 + nodeLength / 2;
    for (Sprite* node : _indexNodes) {
        node->setPosition(horizontal ? Vec2(along, firstSize.height / 2) : Vec2(firstSize.width / 2, -along));
        along += nodeLength + _spaceBetweenIndexNodes;
    }
}

void PageViewIndicator::setSpaceBetweenIndexNodes(float spaceBetweenIndexNodes) {
    _spaceBetweenIndexNodes = spaceBetweenIndexNodes;
    rearrange();
}

void PageViewIndicator::setIndexNodesScale(float indexNodesScale) {
    _indexNodesScale = indexNodesScale;
    _currentIndexNode->setScale(indexNodesScale);
    for (Sprite* node : _indexNodes) node->setScale(indexNodesScale);
    rearrange();
}

// The marker keeps its own colour; dots made later take the stored one in increaseNumberOfPages.
void PageViewIndicator::setIndexNodesColor(const Color3B& indexNodesColor) {
    _indexNodesColor = indexNodesColor;
    for (Sprite* node : _indexNodes) node->setColor(indexNodesColor);
}

void PageViewIndicator::setIndexNodesTexture(const std::string& texName, Widget::TextureResType texType) {
    _useDefaultTexture = false;
    _indexNodesTextureFile = texName;
    _indexNodesTexType = texType;

    // The marked page is known from the marker's position alone, so it is looked up before the
    // marker is replaced. No match leaves -1, which indicate ignores.
    ssize_t markedIndex = -1;
    for (ssize_t i = 0; i < _indexNodes.size(); ++i) {
        if (_indexNodes.at(i)->getPosition() == _currentIndexNode->getPosition()) markedIndex = i;
    }
    removeProtectedChild(_currentIndexNode, true);
    _currentIndexNode = createIndexSprite();
    _currentIndexNode->setScale(_indexNodesScale);
    addProtectedChild(_currentIndexNode, kCurrentIndexNodeZ);

    const ssize_t count = _indexNodes.size();
    // Emptying the row forces new sprites, as reset keeps the dots it has when the count already
    // fits.
    reset(0);
    reset(count);
    indicate(markedIndex);
}

}  // namespace ui

NS_CC_END
