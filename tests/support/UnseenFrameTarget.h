#pragma once

#include <GLES2/gl2.h>

namespace cctest {

// A frame buffer of one pixel that stands in for the screen on the frames no check looks at. Tests run
// many scripted frames of a game, and the software rasteriser spends most of their time filling the
// screen (twenty times as much at 2048 x 1536 as at 480 x 320); drawn into one pixel, a frame costs the
// fill of that pixel only.
// Everything else of the frame runs as on screen: the update, the scene's visit and layout, the
// render commands, and the canvas and other render textures, which draw into frame buffers of their
// own and bind back whatever was bound before them.
//
//   UnseenFrameTarget unseen;          // with the GL context current
//   unseen.bind();   director->mainLoop();   glBindFramebuffer(GL_FRAMEBUFFER, screen);
class UnseenFrameTarget {
public:
    UnseenFrameTarget();
    ~UnseenFrameTarget();
    UnseenFrameTarget(const UnseenFrameTarget&) = delete;
    UnseenFrameTarget& operator=(const UnseenFrameTarget&) = delete;

    // Whether the frame buffer is complete; a client without one draws every frame on screen.
    bool ready() const { return _ready; }
    void bind() const;

private:
    GLuint _framebuffer = 0;
    GLuint _color = 0;
    GLuint _depthStencil = 0;
    bool _ready = false;
};

}  // namespace cctest
