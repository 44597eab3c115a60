#include "game/view/canvas/GLDrawingSurface.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "CanvasFixture.h"
#include "EventManager.h"
#include "FacebookImpl.h"
#include "InputDialogManager.h"
#include "MessageSendEvent.h"
#include "SocialPlugin.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "game/ScriptedSocialPlugin.h"
#include "game/view/canvas/KDTexture.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"

using namespace cocos2d;

namespace {

class GLDrawingSurfaceTest : public CanvasFixture {
protected:
    // A texture record whose image is missing: it is drawn with the checkerboard of opaque white and
    // half-transparent black squares.
    KDTexture checker(float opacity) {
        KDTexture texture;
        texture.init("no_such_image.png");
        texture.setOpacity(opacity);
        texture.enableTextureRepeat();
        return texture;
    }

    static bool fileExists(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0;
    }
};

TEST_F(GLDrawingSurfaceTest, OverlappingTintedStampsKeepTheStrongerInsteadOfDarkening) {
    GLAndroidSurface* s = makeSurface(1);
    KDTexture texture = checker(0.5f);
    s->setToolColor(0x0000);
    // The second stamp is shifted by an even number of checker squares, so both show the same square.
    s->drawTexture(&texture, 10, 10, 40, 40, true, 0);
    s->drawTexture(&texture, 30, 10, 40, 40, true, 0);
    s->flush();
    frames(3);
    const cctest::RgbaImage canvas = read(s->getCanvas());
    const int single = canvas.at(20, 12)[0];
    EXPECT_LT(single, 250);
    EXPECT_NEAR(canvas.at(40, 12)[0], single, 2);
    // Outside the stamps the canvas stays white.
    EXPECT_EQ(canvas.at(100, 60)[0], 255);
}

TEST_F(GLDrawingSurfaceTest, TextureFilledLinesAndDotsDrawThroughTheBrush) {
    GLAndroidSurface* s = makeSurface(2);
    KDTexture texture = checker(1.0f);
    texture.setScale(1, 1);
    s->setToolSize(16);
    s->drawCircleTextureFill(20, 40, &texture);
    s->moveTo(20, 40);
    s->lineToTextureFill(100, 40, &texture);
    s->flush();
    frames(3);
    const cctest::RgbaImage canvas = read(s->getCanvas());
    int marked = 0;
    for (int x = 40; x < 200; ++x) marked += canvas.at(x, 80)[0] < 250 ? 1 : 0;
    EXPECT_GT(marked, 20);
    // Nothing is drawn outside the line.
    EXPECT_EQ(canvas.at(120, 20)[0], 255);
}

TEST_F(GLDrawingSurfaceTest, PlainRectanglesFillTheirArea) {
    GLAndroidSurface* s = makeSurface(1);
    s->setToolColor(0xF800);
    s->drawRect(10, 10, 20, 20);
    s->flush();
    frames(3);
    const cctest::RgbaImage canvas = read(s->getCanvas());
    EXPECT_EQ(canvas.at(20, 20)[0], 0xF8);
    EXPECT_EQ(canvas.at(20, 20)[1], 0);
    EXPECT_EQ(canvas.at(40, 20)[1], 255);
}

TEST_F(GLDrawingSurfaceTest, ExportWritesTheCanvas) {
    cctest::TempFolder folder;
    const std::string oldWritable = FileUtils::getInstance()->getWritablePath();
    FileUtils::getInstance()->setWritablePath(folder.path());
    GLAndroidSurface* s = makeSurface(1);
    s->setToolColor(0x0000);
    s->setToolSize(6);
    s->moveTo(10, 20);
    s->lineTo(110, 20);
    s->flush();
    // Export runs the queue first, then writes in the renderer's order.
    EXPECT_TRUE(s->saveSurfaceToFile("drawing.png"));
    frames(2);
    EXPECT_TRUE(fileExists(folder.path() + "drawing.png"));
    EXPECT_FALSE(s->saveSurfaceToFile("drawing.bmp"));

    s->wipeLeftOfLine(Vec2(0, 0), Vec2(1, 1));
    EXPECT_FLOAT_EQ(s->getColorCoverage(-1), 1.0f);
    FileUtils::getInstance()->setWritablePath(oldWritable);
}

// Both share exports ask for the post's text; the text posts the exported file once, the dialog's cancel
// and a text sent for something else post nothing; the screen waiting for the share hears once each time.
struct ShareTextCase {
    const char* name;
    const char* file;
    // The text the dialog answers; null: a comment sent elsewhere, with no share waiting.
    const char* answer;
    bool posted;
};

class ShareExportTest : public GLDrawingSurfaceTest, public ::testing::WithParamInterface<ShareTextCase> {};

TEST_P(ShareExportTest, TheTextDecidesThePostAndTheScreenHearsOnce) {
    const ShareTextCase& c = GetParam();
    cctest::TempFolder folder;
    const std::string oldWritable = FileUtils::getInstance()->getWritablePath();
    FileUtils::getInstance()->setWritablePath(folder.path());
    gametest::ScriptedSocialPlugin plugin;
    SocialPlugin::Install(&plugin);
    FacebookImpl::GetInstance()->Reset();
    struct Waiter : Ref {
        int answers = 0;
        void onShared(Ref*) { ++answers; }
    };
    Waiter waiter;
    __NotificationCenter::getInstance()->addObserver(&waiter, callfuncO_selector(Waiter::onShared),
                                                     GLDrawingSurface::kSaveForShareSuccess, nullptr);
    GLAndroidSurface* s = makeSurface(1);
    if (c.answer != nullptr) {
        EXPECT_TRUE(s->saveSurfaceToFile(c.file));
        frames(2);
        EXPECT_TRUE(s->isSharePending());
        EXPECT_EQ(waiter.answers, 0);
        if (std::string(c.answer).empty()) {
            InputDialogManager::GetInstance()->onCancelButtonCallback();
        } else {
            InputDialogManager::GetInstance()->onOKButtonCallback(c.answer);
        }
    } else {
        MessageSendEvent comment("a comment");
        EventManager::GetInstance()->FireEvent(&comment);
    }
    frames(2);
    EXPECT_FALSE(s->isSharePending());
    EXPECT_EQ(waiter.answers, 1);
    ASSERT_EQ(plugin.shares.size(), c.posted ? 1u : 0u);
    if (c.posted) {
        EXPECT_EQ(plugin.shares[0].title, c.answer);
        EXPECT_EQ(plugin.shares[0].imagePath, folder.path() + c.file);
    }
    __NotificationCenter::getInstance()->removeObserver(&waiter, GLDrawingSurface::kSaveForShareSuccess);
    FileUtils::getInstance()->setWritablePath(oldWritable);
    FacebookImpl::GetInstance()->Reset();
    SocialPlugin::Install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShareExportTest,
    ::testing::Values(ShareTextCase{"DrawingPosted", "temp_file_for_share.png", "hi", true},
                      ShareTextCase{"GuessPostedAsExported", "temp_guessfile_for_share.png", "hi", true},
                      ShareTextCase{"Cancelled", "temp_file_for_share.png", "", false},
                      ShareTextCase{"CommentSentElsewhere", "", nullptr, false}),
    [](const ::testing::TestParamInfo<ShareTextCase>& info) { return info.param.name; });

// Another export goes to the photo library only; nobody waits for a share.
TEST_F(GLDrawingSurfaceTest, AnExportOfAnotherNameAsksForNoText) {
    cctest::TempFolder folder;
    const std::string oldWritable = FileUtils::getInstance()->getWritablePath();
    FileUtils::getInstance()->setWritablePath(folder.path());
    EXPECT_TRUE(makeSurface(1)->saveSurfaceToFile("drawing.png"));
    frames(2);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildByName("InputDialog"), nullptr);
    FileUtils::getInstance()->setWritablePath(oldWritable);
}

// A canvas that goes away in the frame in which it queued drawing, uploads and an export: the frame
// is still drawn, and nothing it runs reaches into the canvas.
TEST_F(GLDrawingSurfaceTest, ACanvasRemovedBeforeItsFrameIsDrawnLeavesTheFrameSound) {
    cctest::TempFolder folder;
    const std::string oldWritable = FileUtils::getInstance()->getWritablePath();
    FileUtils::getInstance()->setWritablePath(folder.path());
    KDTexture texture = checker(1.0f);
    GLAndroidSurface* s = makeSurface(1);
    ASSERT_EQ(s->getReferenceCount(), 1u);
    s->setToolColor(0x0000);
    s->setToolSize(6);
    s->moveTo(10, 20);
    s->lineTo(110, 20);
    s->moveTo(10, 60);
    s->lineToTextureFill(110, 60, &texture);
    s->update(0);
    s->saveScreen();
    s->saveSurfaceToFile("temp_file_for_share.png");
    s->update(0);
    director()->getRunningScene()->removeChild(s);
    stepFrame();
    stepFrame();

    // A new canvas in its place draws as usual.
    GLAndroidSurface* next = makeSurface(1);
    next->setToolColor(0x0000);
    next->setToolSize(6);
    next->moveTo(10, 20);
    next->lineTo(110, 20);
    next->flush();
    frames(3);
    EXPECT_EQ(read(next->getCanvas()).at(60, 20)[0], 0);
    FileUtils::getInstance()->setWritablePath(oldWritable);
}

TEST_F(GLDrawingSurfaceTest, ScreenIndexNamesTheOtherSlot) {
    GLAndroidSurface* s = makeSurface(1);
    EXPECT_EQ(s->getScreenTextureIndex(), 1);
    s->saveScreen();
    stepFrame();
    EXPECT_EQ(s->getScreenTextureIndex(), 0);
    s->setSurfaceSize(Size(60, 40));
    EXPECT_TRUE(s->getSavedScreens().empty());
    EXPECT_EQ(s->getScreenTextureIndex(), 1);
    EXPECT_FLOAT_EQ(s->getWidth(), 60);
    EXPECT_EQ(s->getViewport().size.height, 40);
}

TEST_F(GLDrawingSurfaceTest, ResizingMidFrameKeepsTheReplacedTexturesUntilTheFrameIsDrawn) {
    GLAndroidSurface* s = makeSurface(1);
    s->setToolColor(0x0000);
    s->setToolSize(6);
    // Saves, clears and strokes queue render commands into the current textures and screens...
    s->saveScreen();
    s->update(0);
    s->moveTo(10, 20);
    s->lineTo(110, 20);
    s->clear(0xFFFF);
    s->update(0);
    // ...which are replaced before the frame is drawn.
    s->setSurfaceSize(Size(60, 40));
    stepFrame();
    EXPECT_FLOAT_EQ(s->getColorCoverage(-1), 1.0f);
    EXPECT_EQ(read(s->getCanvas()).width, 60);
}

}  // namespace
