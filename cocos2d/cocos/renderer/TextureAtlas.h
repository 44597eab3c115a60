#pragma once

#include <GLES2/gl2.h>
#include <sys/types.h>

#include <string>

#include "base/Ref.h"
#include "base/Types.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Texture2D;

// A growable array of textured quads sharing one texture, kept in client memory and mirrored into one GL
// vertex buffer over a fixed index buffer, so that any number of quads draws with one glDrawElements.
// Indices and totals are checked: a call that would reach past the arrays is refused with a log line.
class TextureAtlas : public Ref {
public:
    // Quads are drawn through 16-bit vertex numbers, four vertices each.
    static constexpr ssize_t MAX_CAPACITY = 65536 / 4;

    TextureAtlas();
    ~TextureAtlas() override;

    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    // Uploads both arrays in full.
    void mapBuffers();

    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    // Marks the atlas dirty: the caller may write through the pointer.
    V3F_C4B_T2F_Quad* getQuads();

    // index below the capacity; the total grows to cover it.
    void updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
    // index at most the total, and room for one more quad.
    void insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
    void removeQuadAtIndex(ssize_t index);
    void removeAllQuads() { _totalQuads = 0; }
    void increaseTotalQuadsWith(ssize_t amount);
    bool resizeCapacity(ssize_t newCapacity);

    void drawQuads();
    // start and start + numberOfQuads must lie within the quads in use.
    void drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start = 0);

    std::string getDescription() const;

private:
    // Logs and answers false for a negative capacity or one beyond MAX_CAPACITY.
    static bool isPossibleCapacity(const char* operation, ssize_t capacity);
    void setupIndices();
    void setupVBOAndVAO();
    void setupVBO();
    void freeArrays();
    // Logs and answers false when [first, first + count) is not inside [0, limit).
    bool checkRange(const char* operation, ssize_t first, ssize_t count, ssize_t limit) const;

    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
};

NS_CC_END
