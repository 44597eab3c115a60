/*
 * Runs the sprite frame cache on sheets written to a temporary folder and compares the frames it
 * hands out with the descriptions they were made from. A typical test builds a sheet, writes its
 * property list and picture, has the cache load the list by name and then looks frames up by name.
 * Loading a list also brings its picture into the director's texture cache, where the tests find
 * it under the picture's file name. The tests after those call the cache's integer list parser and
 * build sprite frames directly, so they need no sheet.
 */
#include "2d/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/EngineGLTest.h"
#include "support/GeometryMatchers.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

USING_NS_CC;

namespace {

// Keeps the order of the remaining frames, so sheets for layouts without rotation are packed from
// the same descriptions.
std::vector<cctest::SheetFrame> unrotated(std::vector<cctest::SheetFrame> frames) {
    std::vector<cctest::SheetFrame> out;
    for (auto& frame : frames) {
        if (!frame.rotated) out.push_back(frame);
    }
    return out;
}

}  // namespace

class SpriteFrameCacheTest : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        // Puts the temporary folder on the search path, so the tests can name their files without
        // a directory.
        _scope = std::make_unique<cctest::SearchPathScope>(_folder.path());
    }
    void TearDown() override {
        cctest::EngineGLTest::TearDown();
        _scope.reset();
    }

    // The instance is asked for at every use and never stored, because a pointer kept across
    // destroyInstance would dangle.
    static SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
    static TextureCache* textures() { return Director::getInstance()->getTextureCache(); }

    // Members are destroyed in reverse order of declaration, so the folder outlives the search
    // path scope that refers to it.
    cctest::TempFolder _folder;
    std::unique_ptr<cctest::SearchPathScope> _scope;
};

// The parameter is the number of the sheet layout.
class SpriteSheetFormatTest : public SpriteFrameCacheTest, public ::testing::WithParamInterface<int> {};

// Every layout describes the same frames; format 0 and 1 cannot store rotated frames.
TEST_P(SpriteSheetFormatTest, FramesKeepRectRotationOffsetAndSize) {
    const int format = GetParam();
    std::vector<cctest::SheetFrame> frames = cctest::standardFrames();
    if (format < 2) frames = unrotated(frames);
    const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(frames);
    const std::string name = "format" + std::to_string(format);
    cctest::writeSpriteSheet(_folder, name, sheet, format);

    cache()->addSpriteFramesWithFile(name + ".plist");
    // The test never loads the picture itself; finding it here shows that the cache did so while
    // reading the list.
    Texture2D* texture = textures()->getTextureForKey(name + ".png");
    ASSERT_NE(texture, nullptr);
    for (const cctest::SheetFrame& f : sheet.frames) {
        // Adds the frame's name to any failure below, as the loop runs the same checks for each of
        // them.
        SCOPED_TRACE(f.name);
        SpriteFrame* frame = cache()->getSpriteFrameByName(f.name);
        ASSERT_NE(frame, nullptr);
        // Width and height are those of the upright frame, even where the sheet stores it turned
        // by a quarter.
        EXPECT_EQ(frame->getRectInPixels(), Rect(f.x, f.y, f.width, f.height));
        EXPECT_EQ(frame->isRotated(), f.rotated);
        EXPECT_EQ(frame->getOffsetInPixels(), Vec2(f.offsetX, f.offsetY));
        EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(f.sourceWidth, f.sourceHeight));
        EXPECT_EQ(frame->getTexture(), texture);
        EXPECT_FALSE(frame->hasPolygonInfo());
        EXPECT_FALSE(frame->hasAnchorPoint());
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SpriteSheetFormatTest, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "format" + std::to_string(info.param);
                         });

TEST_F(SpriteFrameCacheTest, SheetWithoutMetadataIsFormatZeroWithTextureNamedAfterIt) {
    // Only the picture of this sheet is used. The single frame is described by hand below, in the
    // old layout with separate numbers and no metadata block.
    const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(unrotated(cctest::standardFrames()));
    _folder.write("bare.png", cctest::encodePngBytes(sheet.texture));
    _folder.write("bare.plist",
                  "<plist><dict><key>frames</key><dict><key>neg.png</key><dict>"
                  "<key>x</key><integer>1</integer><key>y</key><integer>2</integer>"
                  "<key>width</key><integer>5</integer><key>height</key><integer>6</integer>"
                  "<key>offsetX</key><real>1.5</real><key>offsetY</key><integer>-2</integer>"
                  "<key>originalWidth</key><integer>-9</integer><key>originalHeight</key><integer>8</integer>"
                  "</dict></dict></dict></plist>");
    cache()->addSpriteFramesWithFile("bare.plist");
    SpriteFrame* frame = cache()->getSpriteFrameByName("neg.png");
    ASSERT_NE(frame, nullptr);
    // Nothing in the list names a picture, so the cache has to swap the extension and look for
    // bare.png.
    EXPECT_EQ(frame->getTexture(), textures()->getTextureForKey("bare.png"));
    EXPECT_EQ(frame->getRectInPixels(), Rect(1, 2, 5, 6));
    EXPECT_EQ(frame->getOffsetInPixels(), Vec2(1.5f, -2));
    // The negative width of -9 in the list comes out as 9, while the offset of -2 above keeps its
    // sign.
    EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(9, 8));
}

TEST_F(SpriteFrameCacheTest, SheetIsReadOnceByNameAndFirstFrameOfANameWins) {
    cctest::SpriteSheet first = cctest::makeSpriteSheet(cctest::standardFrames());
    cctest::writeSpriteSheet(_folder, "once", first, 2);
    cache()->addSpriteFramesWithFile("once.plist");
    SpriteFrame* plain = cache()->getSpriteFrameByName("plain.png");
    ASSERT_NE(plain, nullptr);

    // The same file again, now holding one more frame: under the same name it is not read again.
    std::vector<cctest::SheetFrame> more = cctest::standardFrames();
    // The fields are name, trimmed size, rotated flag, offset, untrimmed size and aliases.
    more.push_back({"extra.png", 4, 4, false, 0, 0, 4, 4, {}});
    cctest::writeSpriteSheet(_folder, "once", cctest::makeSpriteSheet(more), 2);
    cache()->addSpriteFramesWithFile("once.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("extra.png"), nullptr);

    // Under another spelling it is read, but frames already known keep their first version.
    cache()->addSpriteFramesWithFile(_folder.path() + "once.plist");
    // The full path is a different name to the cache, so the list is read a second time and the
    // new frame turns up.
    EXPECT_NE(cache()->getSpriteFrameByName("extra.png"), nullptr);
    // Comparing pointers shows that the frame object itself was kept and not replaced by an equal
    // one. Sprites and callers that hold it are therefore not affected by later sheets.
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), plain);

    // A second sheet defining the same name: the first sheet's frame stays.
    cctest::writeSpriteSheet(_folder, "other",
                             cctest::makeSpriteSheet({{"plain.png", 3, 3, false, 0, 0, 3, 3, {}}}), 1);
    cache()->addSpriteFramesWithFile("other.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), plain);
    // The second sheet describes plain.png as 3 x 3, so a size of 24 x 16 can only come from the
    // first.
    EXPECT_EQ(plain->getRectInPixels().size, Size(24, 16));
}

TEST_F(SpriteFrameCacheTest, SheetWhoseTextureFailedIsTriedAgain) {
    const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(cctest::standardFrames());
    // Only the list is written, and the picture it names does not exist yet.
    _folder.write("late.plist", cctest::spriteSheetPlist(sheet, 2, "late.png"));
    cache()->addSpriteFramesWithFile("late.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), nullptr);

    _folder.write("late.png", cctest::encodePngBytes(sheet.texture));
    // Same name as before, yet it must be read again. Had the failed attempt been remembered as
    // loaded, the frames would stay missing for good.
    cache()->addSpriteFramesWithFile("late.plist");
    EXPECT_NE(cache()->getSpriteFrameByName("plain.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, AliasesResolveToTheirFrame) {
    std::vector<cctest::SheetFrame> frames = cctest::standardFrames();
    // Frame 0 is plain.png and frame 1 is tall_rotated.png, as the lookups below expect.
    frames[0].aliases = {"first_alias", "second_alias"};
    frames[1].aliases = {"third_alias"};
    cctest::writeSpriteSheet(_folder, "aliased", cctest::makeSpriteSheet(frames), 3);
    cache()->addSpriteFramesWithFile("aliased.plist");
    // An alias leads to the very same frame object, not to a copy.
    EXPECT_EQ(cache()->getSpriteFrameByName("first_alias"), cache()->getSpriteFrameByName("plain.png"));
    EXPECT_EQ(cache()->getSpriteFrameByName("second_alias"), cache()->getSpriteFrameByName("plain.png"));
    EXPECT_EQ(cache()->getSpriteFrameByName("third_alias"),
              cache()->getSpriteFrameByName("tall_rotated.png"));
    EXPECT_EQ(cache()->getSpriteFrameByName("nobody"), nullptr);
}

TEST_F(SpriteFrameCacheTest, PixelFormatAppliesToTheSheetOnly) {
    // Set explicitly, so the last check compares with a known value whatever the default was
    // before.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    // The last argument is extra property list text that asks for a smaller pixel format for this
    // one sheet.
    cctest::writeSpriteSheet(_folder, "small", cctest::makeSpriteSheet(cctest::standardFrames()), 2,
                             "<key>pixelFormat</key><string>RGBA4444</string>");
    cache()->addSpriteFramesWithFile("small.plist");
    Texture2D* texture = textures()->getTextureForKey("small.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    // The default is shared by all textures. If loading left the sheet's format in it, every later
    // picture would lose colour depth.
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGBA8888);
}

TEST_F(SpriteFrameCacheTest, FormatThreeMeshesAndAnchors) {
    const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(cctest::standardFrames());
    std::string plist = cctest::spriteSheetPlist(sheet, 3, "mesh.png");
    // plain.png is 24 x 16 at (1, 1); its mesh is the two triangles of its rectangle.
    const std::string mesh =
        "<key>vertices</key><string>0 0 24 0 24 16 0 16</string>"
        "<key>verticesUV</key><string>1 1 25 1 25 17 1 17</string>"
        "<key>triangles</key><string>0 1 2 2 3 0</string>"
        "<key>anchor</key><string>{0.25,0.75}</string>";
    // Three vertices allow the indices 0 to 2, so the 7 points past the end.
    const std::string broken =
        "<key>vertices</key><string>0 0 8 0 8 8</string>"
        "<key>verticesUV</key><string>0 0 8 0 8 8</string>"
        "<key>triangles</key><string>0 1 7</string>";
    // The inner search finds the frame's own entry and the outer one the first spriteSize after
    // it. Searching for spriteSize alone would put the mesh into whichever frame is listed first.
    const size_t plain = plist.find("<key>spriteSize</key>", plist.find("<key>plain.png</key>"));
    plist.insert(plain, mesh);
    // Searched for only now, because the insertion above may have moved this position.
    const size_t small = plist.find("<key>spriteSize</key>", plist.find("<key>small.png</key>"));
    plist.insert(small, broken);
    _folder.write("mesh.plist", plist);
    _folder.write("mesh.png", cctest::encodePngBytes(sheet.texture));
    cache()->addSpriteFramesWithFile("mesh.plist");

    SpriteFrame* frame = cache()->getSpriteFrameByName("plain.png");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->hasPolygonInfo());
    const PolygonInfo& info = frame->getPolygonInfo();
    EXPECT_EQ(info.triangles.vertCount, 4);
    EXPECT_EQ(info.triangles.indexCount, 6);
    // y is measured down from the untrimmed image's top; the mesh stands y up.
    EXPECT_EQ(info.triangles.verts[0].vertices, Vec3(0, 16, 0));
    // Vertex 2 is listed at (24, 16), and 16 - 16 puts it at y 0. Vertex 0, listed at y 0, lands
    // at 16 in the same way.
    EXPECT_EQ(info.triangles.verts[2].vertices, Vec3(24, 0, 0));
    // Texture coordinates are sheet pixels divided by the sheet's side of 128 and, unlike the
    // positions, are not turned upside down.
    EXPECT_FLOAT_EQ(info.triangles.verts[1].texCoords.u, 25.0f / 128);
    EXPECT_FLOAT_EQ(info.triangles.verts[3].texCoords.v, 17.0f / 128);
    EXPECT_EQ(info.triangles.indices[5], 0);
    // The rectangle is in the frame's own space and starts at zero, though the frame lies at (1,
    // 1) in the sheet.
    EXPECT_EQ(info.rect, Rect(0, 0, 24, 16));
    EXPECT_TRUE(frame->hasAnchorPoint());
    EXPECT_EQ(frame->getAnchorPoint(), Vec2(0.25f, 0.75f));

    // An index naming a vertex the mesh does not have makes the frame unusable.
    EXPECT_EQ(cache()->getSpriteFrameByName("small.png"), nullptr);
    // One unusable mesh costs only its own frame; the rest of the sheet still loads.
    EXPECT_NE(cache()->getSpriteFrameByName("trim_big.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, NinePatchFramesRecordTheirInsets) {
    // A 10 x 6 frame at (1, 1) whose top border is opaque from 3 to 6 and left border from 1 to 3.
    cctest::SpriteSheet sheet =
        cctest::makeSpriteSheet({{"button.9.png", 10, 6, false, 0, 0, 10, 6, {}}}, 16);
    // Gives a reference to the alpha byte, the last of the four, of a pixel in the sheet, which is
    // 16 pixels wide.
    auto alpha = [&sheet](int x, int y) -> uint8_t& { return sheet.texture.pixels[(y * 16 + x) * 4 + 3]; };
    // Clears every alpha value first, so the border pixels set next are the only opaque ones.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) alpha(x, y) = 0;
    }
    // Border positions count from the frame's corner at (1, 1), so 3 to 6 along the top become
    // columns 4 to 7 of row 1 in the sheet.
    for (int x = 3; x <= 6; ++x) alpha(1 + x, 1) = 255;
    for (int y = 1; y <= 3; ++y) alpha(1, 1 + y) = 255;
    cctest::writeSpriteSheet(_folder, "nine", sheet, 2);
    cache()->addSpriteFramesWithFile("nine.plist");
    SpriteFrame* frame = cache()->getSpriteFrameByName("button.9.png");
    ASSERT_NE(frame, nullptr);
    Texture2D* texture = frame->getTexture();
    ASSERT_TRUE(texture->isContain9PatchInfo());
    // The opaque runs give the inset: it starts at (3, 1), is 4 wide for columns 3 to 6 and 3 high
    // for rows 1 to 3.
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame), Rect(3, 1, 4, 3));
}

TEST_F(SpriteFrameCacheTest, UnsupportedFormatAddsNothing) {
    const cctest::SpriteSheet sheet = cctest::makeSpriteSheet(cctest::standardFrames());
    // Writes a good sheet first, so the picture exists and only the format number can be the
    // reason for refusal.
    cctest::writeSpriteSheet(_folder, "future", sheet, 2);
    std::string plist = cctest::spriteSheetPlist(sheet, 2, "future.png");
    // Starts at the format key, because other entries may hold the same integer text. That text is
    // 20 characters long, the length replaced next.
    const size_t at = plist.find("<integer>2</integer>", plist.find("<key>format</key>"));
    plist.replace(at, 20, "<integer>7</integer>");
    _folder.write("future.plist", plist);
    cache()->addSpriteFramesWithFile("future.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, DestroyInstanceForgetsEverything) {
    cctest::writeSpriteSheet(_folder, "gone", cctest::makeSpriteSheet(cctest::standardFrames()), 2);
    cache()->addSpriteFramesWithFile("gone.plist");
    ASSERT_NE(cache()->getSpriteFrameByName("plain.png"), nullptr);
    SpriteFrameCache::destroyInstance();
    // The cache call makes a fresh instance, which knows none of the old frames.
    EXPECT_EQ(cache()->getSpriteFrameByName("plain.png"), nullptr);
    cache()->addSpriteFramesWithFile("gone.plist");
    // The list of sheets already read went away with the old instance too, or this second load
    // under the same name would have been skipped.
    EXPECT_NE(cache()->getSpriteFrameByName("plain.png"), nullptr);
}

// One parser case; the name becomes part of the test's name and so may hold only letters, digits
// and underscores.
struct IntegerList {
    const char* name;
    const char* text;
    std::vector<int> expected;
};

class ParseIntegerListTest : public ::testing::TestWithParam<IntegerList> {};

TEST_P(ParseIntegerListTest, SplitsAtSingleSpaces) {
    // The leftover value shows that the parser replaces what is in the vector instead of appending
    // to it.
    std::vector<int> out = {99};
    SpriteFrameCache::parseIntegerList(GetParam().text, out);
    EXPECT_EQ(out, GetParam().expected);
}

// Each space ends a piece, and a piece without a number counts as 0. So two spaces in a row yield
// an extra 0 between 1 and 2, and a space at the end yields one after 7. Reading stops at the
// first character that is not a digit, which turns 3y into 3.
INSTANTIATE_TEST_SUITE_P(
    Lists, ParseIntegerListTest,
    ::testing::Values(IntegerList{"plain", "1 2 3", {1, 2, 3}}, IntegerList{"negative", "-4 5", {-4, 5}},
                      IntegerList{"empty", "", {0}}, IntegerList{"double_space", "1  2", {1, 0, 2}},
                      IntegerList{"trailing_space", "7 ", {7, 0}}, IntegerList{"garbage", "x 3y", {0, 3}}),
    [](const ::testing::TestParamInfo<IntegerList>& info) { return std::string(info.param.name); });

class SpriteFrameTest : public cctest::EngineGLTest {};

TEST_F(SpriteFrameTest, PointsAndPixelsFollowTheContentScaleFactor) {
    director()->setContentScaleFactor(2.0f);
    // This overload takes points, so with a factor of 2 every number doubles in pixels. A null
    // texture will do, since only the geometry is looked at.
    SpriteFrame* frame = SpriteFrame::createWithTexture(nullptr, Rect(2, 4, 10, 20));
    EXPECT_EQ(frame->getRectInPixels(), Rect(4, 8, 20, 40));
    EXPECT_EQ(frame->getOriginalSizeInPixels(), Size(20, 40));
    // The longer overload takes pixels instead, and the values in points are half of what is
    // passed.
    frame = SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 8, 6), true, Vec2(2, -4), Size(10, 8));
    EXPECT_EQ(frame->getRect(), Rect(0, 0, 4, 3));
    EXPECT_EQ(frame->getOffset(), Vec2(1, -2));
    EXPECT_EQ(frame->getOriginalSize(), Size(5, 4));
    // Setting the pixel rectangle must refresh the one in points as well, or the two would
    // disagree.
    frame->setRectInPixels(Rect(2, 2, 2, 2));
    EXPECT_EQ(frame->getRect(), Rect(1, 1, 1, 1));
    // The factor belongs to the director and not to the frame, so it is put back for whatever runs
    // next.
    director()->setContentScaleFactor(1.0f);
}

TEST_F(SpriteFrameTest, CloneKeepsEverythingButTheAnchor) {
    auto* texture = new Texture2D();
    const unsigned char pixels[16] = {};
    ASSERT_TRUE(texture->initWithData(pixels, 16, Texture2D::PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(1, 2, 3, 4), true, Vec2(5, 6), Size(7, 8));
    // The frame holds its own reference, so the texture stays alive after this.
    texture->release();
    frame->setAnchorPoint(Vec2(0.1f, 0.2f));
    PolygonInfo mesh;
    V3F_C4B_T2F_Quad quad = {};
    // The mesh borrows the local quad, which lives until the end of the test.
    mesh.setQuad(&quad);
    frame->setPolygonInfo(mesh);

    SpriteFrame* copy = frame->clone();
    EXPECT_EQ(copy->getRectInPixels(), frame->getRectInPixels());
    EXPECT_TRUE(copy->isRotated());
    EXPECT_EQ(copy->getOffsetInPixels(), Vec2(5, 6));
    EXPECT_EQ(copy->getOriginalSizeInPixels(), Size(7, 8));
    EXPECT_EQ(copy->getTexture(), texture);
    EXPECT_EQ(copy->getPolygonInfo().triangles.vertCount, 4);
    EXPECT_TRUE(frame->hasAnchorPoint());
    EXPECT_FALSE(copy->hasAnchorPoint());
}
