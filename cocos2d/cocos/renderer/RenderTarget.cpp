/*
 * Wraps an existing texture name in an autoreleased render target; the name 0 yields null instead
 * of a target.
 */
#include "renderer/RenderTarget.h"

#include <new>

NS_CC_BEGIN

namespace experimental {

RenderTarget* RenderTarget::create(GLuint textureName) {
    if (!textureName) return nullptr;
    auto* target = new (std::nothrow) RenderTarget();
    if (!target) return nullptr;
    target->_textureName = textureName;
    target->autorelease();
    return target;
}

}  // namespace experimental

NS_CC_END
