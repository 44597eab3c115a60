/*
 * Checks a render target that owns two textures and can exchange them: which one is attached after
 * a swap, what a clear reaches, that both have the same pixel size, and which sizes yield no
 * object. Swaps are queued as a renderer command between begin and end, so they take effect when
 * the renderer runs. The tests that swap or clear therefore render before they look at the
 * attachment or the pixels.
 */
#include "game/view/canvas/RenderTextureDoubleBuffer.h"

#include <gtest/gtest.h>

#include "CanvasFixture.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

using namespace cocos2d;

namespace {

class RenderTextureDoubleBufferTest : public CanvasFixture {
protected:
    // Swaps with the framebuffer bound, as the surface does inside the renderer.
    void swapInRenderer(RenderTextureDoubleBuffer* rt) {
        rt->begin();
        CustomCommand command;
        command.init(0);
        command.func = [rt]() { rt->swapbuffers(); };
        director()->getRenderer()->addCommand(&command);
        rt->end();
        // The command is queued by address and lives on this function's stack, so the renderer has
        // to run it before the function returns.
        director()->getRenderer()->render();
    }
};

TEST_F(RenderTextureDoubleBufferTest, TheBackBufferIsTheTextureNotAttached) {
    RenderTextureDoubleBuffer* rt = RenderTextureDoubleBuffer::create(16, 8, Texture2D::PixelFormat::RGBA8888);
    ASSERT_NE(rt, nullptr);
    Texture2D* base = rt->getSprite()->getTexture();
    EXPECT_EQ(rt->getBackBuffer(), rt->getSecondaryTexture());
    EXPECT_FALSE(rt->isSwapped());
    swapInRenderer(rt);
    // One swap exchanges the roles: the secondary texture is now attached and the sprite's own
    // texture becomes the back buffer.
    EXPECT_EQ(rt->getBackBuffer(), base);
    EXPECT_EQ(rt->getAttachedTexture(), rt->getSecondaryTexture());
    EXPECT_TRUE(rt->isSwapped());
}

TEST_F(RenderTextureDoubleBufferTest, ClearAfterASwapClearsBothAndKeepsTheAttachment) {
    RenderTextureDoubleBuffer* rt = RenderTextureDoubleBuffer::create(16, 8, Texture2D::PixelFormat::RGBA8888);
    ASSERT_NE(rt, nullptr);
    swapInRenderer(rt);
    rt->clear(1, 0, 0, 1);
    director()->getRenderer()->render();
    EXPECT_EQ(rt->getAttachedTexture(), rt->getSecondaryTexture());
    // The flag falls back to false although the secondary texture stays attached, so it tells of a
    // swap since the last clear and not which texture is attached.
    EXPECT_FALSE(rt->isSwapped());
    // Reads go through the framebuffer: first the attached texture, then the other one.
    EXPECT_EQ(readUploaded(rt).at(3, 3)[0], 255);
    swapInRenderer(rt);
    const cctest::RgbaImage other = readUploaded(rt);
    EXPECT_EQ(other.at(3, 3)[0], 255);
    EXPECT_EQ(other.at(3, 3)[3], 255);

    // Without a swap since the last clear only the attached texture is cleared.
    rt->clear(0, 1, 0, 1);
    director()->getRenderer()->render();
    EXPECT_EQ(readUploaded(rt).at(3, 3)[1], 255);
}

TEST_F(RenderTextureDoubleBufferTest, BothTexturesHaveThePixelSizeOfTheBaseAtFractionalScales) {
    for (float scale : {1.0f, 2.1333f, 4.2667f}) {
        director()->setContentScaleFactor(scale);
        RenderTextureDoubleBuffer* rt = RenderTextureDoubleBuffer::create(30, 20, Texture2D::PixelFormat::RGBA8888);
        ASSERT_NE(rt, nullptr);
        Texture2D* base = rt->getSprite()->getTexture();
        // The pixel width is cut, not rounded: 30 points at 2.1333 give 63.999 and so 63 pixels,
        // at 4.2667 they give 128.001 and so 128. A second texture rounded in another way would be
        // a pixel off the base.
        EXPECT_EQ(base->getPixelsWide(), static_cast<int>(30 * scale));
        EXPECT_EQ(rt->getSecondaryTexture()->getPixelsWide(), base->getPixelsWide());
        EXPECT_EQ(rt->getSecondaryTexture()->getPixelsHigh(), base->getPixelsHigh());
    }
}

TEST_F(RenderTextureDoubleBufferTest, SizesTheGLCannotHoldAreRefused) {
    // A width of 0 and one of 1048576 both make create return null, so a caller has to test the
    // pointer before using it.
    EXPECT_EQ(RenderTextureDoubleBuffer::create(0, 8, Texture2D::PixelFormat::RGBA8888), nullptr);
    EXPECT_EQ(RenderTextureDoubleBuffer::create(1 << 20, 8, Texture2D::PixelFormat::RGBA8888), nullptr);
}

}  // namespace
