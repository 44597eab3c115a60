#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "2d/ParticleSystem.h"
#include "renderer/QuadCommand.h"

NS_CC_BEGIN

class SpriteFrame;

// The drawing half of a particle effect: one textured quad per particle, rebuilt after every step
// and drawn with one quad command.
class ParticleSystemQuad : public ParticleSystem {
public:
    // The most particles one system holds: its quads are drawn by one quad command.
    static constexpr int MAX_PARTICLES = QuadCommand::MAX_QUADS;

    // Loads a particle property list; null when the load fails.
    static ParticleSystemQuad* create(const std::string& filename);

    std::string getDescription() const override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateParticleQuads() override;
    void postStep() override;
    // A count past MAX_PARTICLES, or one whose memory cannot be had, leaves the capacity as it was.
    void setTotalParticles(int tp) override;
    void setTexture(Texture2D* texture) override;
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    bool initWithTotalParticles(int numberOfParticles) override;

    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    const GLushort* getIndices() const { return _indices; }

protected:
    ParticleSystemQuad();
    ~ParticleSystemQuad() override;

    void initIndices();
    void initTexCoordsWithRect(const Rect& rect);
    void updateTexCoords();
    void setupVBOandVAO();
    void setupVBO();
    void setupBuffers();
    void deleteBuffers();
    bool allocMemory();
    Vec2 particlePosition(int i, const Vec2& currentPosition) const;

    V3F_C4B_T2F_Quad* _quads = nullptr;
    GLushort* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    QuadCommand _quadCommand;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(ParticleSystemQuad);
};

NS_CC_END
