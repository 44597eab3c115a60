// The Linux launch code. It does what the phone's application controller does when the application
// has finished launching (makes the GL surface view with the formats the application asks for, with
// one touch at a time, wraps it in the engine's GL view, hands that to the director and runs the
// application), then runs the display link until the director ends.
//
// Without a display the surface is headless: the program runs as it would in a window and writes a
// screenshot of the frame once a second (and of the last frame) to the path it prints.
//
// Environment:
//   CC_MAX_FRAMES=n       end after n frames (scripted runs)
//   CC_SCREENSHOT=path    where a headless run writes its screenshot
//   CC_GL_BACKEND=name    "headless" or "sdl" instead of choosing by display presence

#include <png.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "AppDidEnterBackgroundEvent.h"
#include "AppWillEnterForegroundEvent.h"
#include "EventManager.h"

USING_NS_CC;

namespace {

constexpr float kDesignWidth = 480;
constexpr float kDesignHeight = 320;
constexpr unsigned int kScreenshotEveryFrames = 60;

void logTouch(const char* phase, Touch* touch) {
    const Vec2 location = touch->getLocation();
    log("touch %s: finger %d at (%.1f, %.1f)", phase, touch->getID(), location.x, location.y);
}

// The stage until the game's own start-up takes over: an empty scene that tells which touches reach it.
class TouchLogScene : public Scene {
public:
    static TouchLogScene* create() {
        auto* scene = new (std::nothrow) TouchLogScene();
        if (scene && scene->init()) {
            scene->autorelease();
            return scene;
        }
        delete scene;
        return nullptr;
    }

    bool init() override {
        if (!Scene::init()) return false;
        // The colour of the stage the game draws on.
        LayerColor* stage = LayerColor::create(Color4B(26, 142, 209, 255));
        if (stage == nullptr) return false;
        addChild(stage);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](Touch* touch, Event*) {
            logTouch("began", touch);
            return true;
        };
        listener->onTouchMoved = [](Touch* touch, Event*) { logTouch("moved", touch); };
        listener->onTouchEnded = [](Touch* touch, Event*) { logTouch("ended", touch); };
        listener->onTouchCancelled = [](Touch* touch, Event*) { logTouch("cancelled", touch); };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
        return true;
    }
};

class EmptyAppDelegate : public Application {
public:
    void initGLContextAttrs() override {
        GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
        GLView::setGLContextAttrs(attrs);
    }

    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        if (director->getOpenGLView() == nullptr) {
            GLViewImpl* glView = GLViewImpl::create("DrawGuess");
            if (glView == nullptr) return false;
            director->setOpenGLView(glView);
        }
        director->setDisplayStats(false);
        director->setAnimationInterval(1.0f / 60);
        director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                           ResolutionPolicy::NO_BORDER);
        TouchLogScene* scene = TouchLogScene::create();
        if (scene == nullptr) return false;
        director->runWithScene(scene);
        return true;
    }

    void applicationDidEnterBackground() override {
        Director::getInstance()->stopAnimation();
        AppDidEnterBackgroundEvent event;
        EventManager::GetInstance()->FireEvent(&event);
    }

    void applicationWillEnterForeground() override {
        Director::getInstance()->startAnimation();
        AppWillEnterForegroundEvent event;
        EventManager::GetInstance()->FireEvent(&event);
    }
};

// 0 when unset; -1 when not a positive number.
long frameLimit() {
    const char* text = std::getenv("CC_MAX_FRAMES");
    if (text == nullptr || text[0] == '\0') return 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value <= 0) return -1;
    return value;
}

// A fresh private folder, so that nobody else's file can stand where the screenshot goes.
std::string defaultScreenshotPath() {
    std::string folder = "/tmp/drawguess-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) return "drawguess-screenshot.png";
    return folder + "/screenshot.png";
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Written beside the target and renamed over it, so that a reader never sees half a file.
    const std::string partial = path + ".partial";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4));
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main() {
    EmptyAppDelegate app;
    Application::setBundleVersion(DRAWGUESS_VERSION);

    const long maxFrames = frameLimit();
    if (maxFrames < 0) {
        std::fprintf(stderr, "CC_MAX_FRAMES must be a positive number of frames\n");
        return 2;
    }

    app.initGLContextAttrs();
    GLViewImpl::convertAttrs();
    const Size screen = GLSurfaceView::getMainScreenSize();
    GLSurfaceView* surface =
        GLSurfaceView::create(Rect(0, 0, screen.width, screen.height), GLViewImpl::getPixelFormat(),
                              GLViewImpl::getDepthFormat(), false, false, 0, "DrawGuess");
    if (surface == nullptr) {
        std::fprintf(stderr, "No OpenGL ES 2.0 surface could be made\n");
        return 1;
    }
    surface->setMultipleTouchEnabled(false);
    GLContextProvider* provider = surface->getProvider();
    const bool headless = provider->isHeadless();

    Director* director = Director::getInstance();
    director->setOpenGLView(GLViewImpl::createWithEAGLView(surface));

    std::string screenshotPath;
    if (headless) {
        const char* requested = std::getenv("CC_SCREENSHOT");
        screenshotPath = requested && requested[0] ? requested : defaultScreenshotPath();
        std::printf("No display: running headless; screenshot at %s\n", screenshotPath.c_str());
    } else {
        std::printf("Window open (%s backend); close it to quit\n", provider->getBackendName());
    }
    std::fflush(stdout);

    app.run();

    unsigned int lastShot = 0;
    unsigned int frames = 0;
    DisplayLink::run([&] {
        frames = director->getTotalFrames();
        const bool lastFrame = maxFrames > 0 && frames >= static_cast<unsigned long>(maxFrames);
        if (headless && frames != lastShot && (frames % kScreenshotEveryFrames == 0 || lastFrame)) {
            lastShot = frames;
            // The frame buffer still holds the frame just drawn: the headless surface presents nothing.
            if (!writePng(screenshotPath, provider->getFrameWidth(), provider->getFrameHeight(),
                          provider->readPixels())) {
                std::fprintf(stderr, "cannot write %s\n", screenshotPath.c_str());
            }
        }
        if (lastFrame) director->end();
    });
    std::printf("Stopped after %u frames\n", frames);
    return 0;
}
