/*
 * Keeps an emitter's settings, its counters and the arrays of live particles, and declares the
 * steps that advance them. The inline setters only store a value: they allocate nothing and rework
 * no particle that is already alive. Gravity and radius settings sit in two separate structs, so
 * switching the mode loses neither. A drawing subclass reads the particle arrays in
 * updateParticleQuads and hands the result on in postStep, so the first has to run before the
 * second. Starting and stopping go through resetSystem and stopSystem, while pausing has a flag of
 * its own.
 */
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/ParticleData.h"
#include "2d/PlayableProtocol.h"
#include "2d/TextureProtocol.h"
#include "base/Value.h"

NS_CC_BEGIN

class Texture2D;

// The simulation half of a 2D particle effect: emits particles at a rate, gives each randomised start
// and end values, moves them in gravity or radius mode and retires them when their life ends. The
// drawing subclass turns the particles into quads through updateParticleQuads and postStep.
class ParticleSystem : public Node, public TextureProtocol, public PlayableProtocol {
public:
    // GRAVITY goes with the settings in modeA, RADIUS with those in modeB. Values set for the mode
    // not in use are kept and take effect once setEmitterMode selects it.
    enum class Mode { GRAVITY, RADIUS };
    // Decides how ParticleSystemQuad::particlePosition treats movement of the node after emission.
    // FREE cancels it in world space, so particles stay behind; RELATIVE cancels only changes of
    // the node's own position, so particles still follow a moving parent; GROUPED cancels nothing
    // and particles move rigidly with the node.
    enum class PositionType { FREE, RELATIVE, GROUPED };

    // A start or end value of -1 means "the same at the end as at the start".
    static constexpr int DURATION_INFINITY = -1;
    static constexpr int START_SIZE_EQUAL_TO_END_SIZE = -1;
    static constexpr int START_RADIUS_EQUAL_TO_END_RADIUS = -1;

    bool init() override;
    // Virtual so that ParticleSystemQuad can add its quads, indices and GL buffers. The override
    // calls this version first and gives up if it fails.
    virtual bool initWithTotalParticles(int numberOfParticles);
    bool initWithFile(const std::string& plistFile);
    // False when the arrays cannot be had, for an unknown "emitterType" and for broken inline
    // texture data.
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname = "");

    void addParticles(int count);
    void stopSystem();
    void resetSystem();
    // Tests for equality, so _particleCount must not pass _totalParticles. A capacity of 0 counts
    // as full while no particle exists.
    bool isFull() const { return _particleCount == _totalParticles; }

    // Both hooks are empty here, so a step needs no drawing side. ParticleSystemQuad writes its
    // vertices in the first and uploads them in the second.
    virtual void updateParticleQuads() {}
    virtual void postStep() {}
    virtual void updateWithNoTime();
    void update(float dt) override;

    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }

    // Gravity mode.
    virtual const Vec2& getGravity() const { return modeA.gravity; }
    virtual void setGravity(const Vec2& g) { modeA.gravity = g; }
    virtual float getSpeed() const { return modeA.speed; }
    virtual void setSpeed(float speed) { modeA.speed = speed; }
    virtual float getSpeedVar() const { return modeA.speedVar; }
    virtual void setSpeedVar(float speed) { modeA.speedVar = speed; }
    virtual float getTangentialAccel() const { return modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return modeA.radialAccel; }
    virtual void setRadialAccel(float t) { modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { modeA.radialAccelVar = t; }
    virtual bool getRotationIsDir() const { return modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { modeA.rotationIsDir = t; }

    // Radius mode.
    virtual float getStartRadius() const { return modeB.startRadius; }
    virtual void setStartRadius(float r) { modeB.startRadius = r; }
    virtual float getStartRadiusVar() const { return modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float r) { modeB.startRadiusVar = r; }
    virtual float getEndRadius() const { return modeB.endRadius; }
    virtual void setEndRadius(float r) { modeB.endRadius = r; }
    virtual float getEndRadiusVar() const { return modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float r) { modeB.endRadiusVar = r; }
    virtual float getRotatePerSecond() const { return modeB.rotatePerSecond; }
    // Stored in degrees without conversion; code that feeds modeB.rotatePerSecond to trigonometry
    // has to convert it to radians first.
    virtual void setRotatePerSecond(float degrees) { modeB.rotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { modeB.rotatePerSecondVar = degrees; }

    virtual bool isActive() const { return _isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    virtual int getTotalParticles() const { return _totalParticles; }
    // Only records the number. ParticleSystemQuad overrides it, because its particle, quad and
    // index arrays must have room before the limit may rise.
    virtual void setTotalParticles(int totalParticles) { _totalParticles = totalParticles; }

    Texture2D* getTexture() const override { return _texture; }
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // start and stop are virtual but resetSystem and stopSystem are not, so an override of start
    // is bypassed by code that calls resetSystem directly, as
    // ParticleSystemQuad::setTotalParticles does.
    void start() override { resetSystem(); }
    void stop() override { stopSystem(); }

    // Independent of isActive(): pausing and resuming change _paused alone, so a paused system can
    // still report itself active.
    virtual bool isPaused() const { return _paused; }
    virtual void pauseEmissions() { _paused = true; }
    virtual void resumeEmissions() { _paused = false; }

    int getParticleCount() const { return _particleCount; }
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    float getElapsed() const { return _elapsed; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& pos) { _sourcePosition = pos; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& pos) { _posVar = pos; }
    float getLife() const { return _life; }
    // ParticleSystemQuad::setTotalParticles divides the capacity by this value to get the emission
    // rate, so set the life before the capacity. Changing the life alone leaves the rate as it
    // was.
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float startSize) { _startSize = startSize; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float sizeVar) { _startSizeVar = sizeVar; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float endSize) { _endSize = endSize; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float sizeVar) { _endSizeVar = sizeVar; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float pinVar) { _startSpinVar = pinVar; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float endSpin) { _endSpin = endSpin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float endSpinVar) { _endSpinVar = endSpinVar; }
    float getEmissionRate() const { return _emissionRate; }
    // Lasts only until the next count that ParticleSystemQuad::setTotalParticles accepts, which
    // computes the rate afresh; set a custom rate after the capacity.
    void setEmissionRate(float rate) { _emissionRate = rate; }
    PositionType getPositionType() const { return _positionType; }
    // Read again at every rebuild of the quads, so a change also shifts particles that are already
    // alive, not just new ones.
    void setPositionType(PositionType type) { _positionType = type; }
    int getYCoordFlipped() const { return _yCoordFlipped; }
    const std::string& getPlistFile() const { return _plistFile; }
    // Only the first getParticleCount() entries of each array belong to live particles; what lies
    // beyond them is not drawn.
    const ParticleData& getParticleData() const { return _particleData; }

    // Takes effect at the next updateParticleQuads, which multiplies red, green and blue by alpha
    // when this is set. Colours already written to the quads stay as they are until then.
    void setOpacityModifyRGB(bool opacityModifyRGB) override { _opacityModifyRGB = opacityModifyRGB; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    void setScaleX(float newScaleX) override;
    void setScaleY(float newScaleY) override;
    // Declaring this overload hides the other setScale overloads of Node; the using declaration
    // below makes them callable on a particle system again.
    void setScale(float s) override;
    using Node::setScale;
    void setRotation(float newRotation) override;
    void onEnter() override;
    void onExit() override;

protected:
    // Protected together with the destructor, so outside code can neither put a system on the
    // stack nor delete it directly; its lifetime runs through Node's reference counting.
    ParticleSystem();
    ~ParticleSystem() override;

    virtual void updateBlendFunc();
    void readTexture(const ValueMap& dictionary, const std::string& dirname);
    bool readInlineTexture(const std::string& encoded, const std::string& textureName);
    void updateGravityMode(float dt);
    void updateRadiusMode(float dt);

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.0f;

    struct {
        Vec2 gravity;
        float speed = 0.0f;
        float speedVar = 0.0f;
        float tangentialAccel = 0.0f;
        float tangentialAccelVar = 0.0f;
        float radialAccel = 0.0f;
        float radialAccelVar = 0.0f;
        bool rotationIsDir = false;
    } modeA;

    struct {
        float startRadius = 0.0f;
        float startRadiusVar = 0.0f;
        float endRadius = 0.0f;
        float endRadiusVar = 0.0f;
        float rotatePerSecond = 0.0f;
        float rotatePerSecondVar = 0.0f;
    } modeB;

    // Parallel arrays: the same index gives one particle's position, start position, size,
    // rotation and colour.
    ParticleData _particleData;
    std::string _configName;
    float _emitCounter = 0.0f;
    int _atlasIndex = 0;
    bool _transformSystemDirty = false;
    // The capacity the arrays were allocated for, which may exceed _totalParticles. After growing
    // to 300 and then lowering the limit to 100, this stays 300, and going back to 300 needs no
    // new memory.
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;
    float _duration = 0.0f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.0f;
    float _lifeVar = 0.0f;
    float _angle = 0.0f;
    float _angleVar = 0.0f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.0f;
    float _startSizeVar = 0.0f;
    float _endSize = 0.0f;
    float _endSizeVar = 0.0f;
    Color4F _startColor;
    Color4F _startColorVar;
    Color4F _endColor;
    Color4F _endColorVar;
    float _startSpin = 0.0f;
    float _startSpinVar = 0.0f;
    float _endSpin = 0.0f;
    float _endSpinVar = 0.0f;
    float _emissionRate = 0.0f;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr;
    // Premultiplied blending adds the source colour without scaling it by alpha, so texture and
    // vertex colours need to carry their alpha already.
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;
    bool _paused = false;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(ParticleSystem);
};

NS_CC_END
