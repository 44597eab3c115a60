/*
 * Simulates a particle emitter on the CPU. Initialisation, from a particle count or a property
 * list, fills the emitter's settings and allocates the arrays. After that update() drives
 * everything: it emits through addParticles(), ages the particles, packs out the dead ones, moves
 * the rest by the rule of the emitter mode, and hands the result to updateParticleQuads() and
 * postStep(). These steps share one invariant: once the dead are packed out, entries 0 to
 * _particleCount - 1 are the live particles. Updates are scheduled while the node is on stage,
 * from onEnter() to onExit().
 */
#include "2d/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "base/Base64.h"
#include "base/Director.h"
#include "base/ZipUtils.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

NS_CC_BEGIN

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// The emitter's own generator: seed = seed x 134775813 + 1, and the low 15 bits of the seed become
// the top of the mantissa of a float in [2, 4), shifted to [-1, 1).
float randomMinus1To1(uint32_t* seed) {
    *seed = *seed * 134775813u + 1u;
    // The fixed bits give the exponent of [2, 4). Low bits of 0 give 2.0 and so -1, 0x4000 gives
    // 3.0 and so 0, and 0x7fff gives just under 4 and so just under 1.
    const uint32_t bits = 0x40000000u | ((*seed & 0x7fffu) << 8);
    float value = 0;
    memcpy(&value, &bits, sizeof(value));
    return value - 3.0f;
}

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Numbers from a file may be anything; a float too large for the integer it becomes is clamped
// instead of being undefined.
unsigned int toUnsigned(float value) {
    // Written as a negated test so that NaN, for which each comparison is false, also becomes 0.
    if (!(value > 0)) return 0;
    // The literal rounds to 4294967296 as a float, so a value that passes this test fits the
    // integer.
    if (value >= 4294967295.0f) return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(value);
}

const Value& lookUp(const ValueMap& dictionary, const char* key) {
    // The result is a reference, so the fallback has to outlive the call. A missing key therefore
    // reads as a null Value: 0, false or an empty string, depending on the conversion.
    static const Value none;
    const auto found = dictionary.find(key);
    return found == dictionary.end() ? none : found->second;
}

float number(const ValueMap& dictionary, const char* key) { return lookUp(dictionary, key).asFloat(); }
int integer(const ValueMap& dictionary, const char* key) { return lookUp(dictionary, key).asInt(); }

// A texture name from the file, placed in the property list's own folder.
std::string textureNameIn(const std::string& textureName, const std::string& dirname) {
    // With the folder "effects/", both "fire.png" and "images/fire.png" become "effects/fire.png".
    // An empty folder leaves the name as it is, and an empty name stays empty, which
    // initWithDictionary() relies on to skip loading.
    const size_t slash = textureName.rfind('/');
    if (slash != std::string::npos) {
        if (!dirname.empty() && textureName.substr(0, slash + 1) != dirname) {
            return dirname + textureName.substr(slash + 1);
        }
        return textureName;
    }
    if (!dirname.empty() && !textureName.empty()) return dirname + textureName;
    return textureName;
}

}  // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    _particleData.release();
    CC_SAFE_RELEASE(_texture);
}

bool ParticleSystem::init() { return initWithTotalParticles(150); }

// Sets the defaults that initWithDictionary() then overrides, so it has to run before any setting
// is read from a file. A negative count, or a failed allocation, returns false before the defaults
// are applied.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    _totalParticles = numberOfParticles;
    _particleData.release();
    if (!_particleData.init(numberOfParticles)) return false;
    _allocatedParticles = numberOfParticles;
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    _transformSystemDirty = false;
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    _plistFile = FileUtils::getInstance()->fullPathForFilename(plistFile);
    const ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(_plistFile);
    // A file that is missing or holds no dictionary is no effect, not an empty one.
    if (dictionary.empty()) return false;
    // The folder comes from the path as the caller gave it, not from the resolved one, and keeps
    // its slash: "effects/fire.plist" gives "effects/", a bare file name gives an empty folder.
    const size_t slash = plistFile.rfind('/');
    const std::string dirname = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
    return initWithDictionary(dictionary, dirname);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary, const std::string& dirname) {
    if (!initWithTotalParticles(integer(dictionary, "maxParticles"))) return false;

    _configName = lookUp(dictionary, "configName").asString();
    // A non-empty configName changes how some numbers are read. The source blend factor goes
    // through a float, and maxRadius, minRadius and rotatePerSecond lose their fraction, so 12.7
    // becomes 12.
    const bool configured = !_configName.empty();
    _angle = number(dictionary, "angle");
    _angleVar = number(dictionary, "angleVariance");
    _duration = number(dictionary, "duration");
    _blendFunc.src = configured ? toUnsigned(number(dictionary, "blendFuncSource"))
                                : static_cast<GLenum>(integer(dictionary, "blendFuncSource"));
    _blendFunc.dst = static_cast<GLenum>(integer(dictionary, "blendFuncDestination"));

    _startColor = Color4F(number(dictionary, "startColorRed"), number(dictionary, "startColorGreen"),
                          number(dictionary, "startColorBlue"), number(dictionary, "startColorAlpha"));
    _startColorVar =
        Color4F(number(dictionary, "startColorVarianceRed"), number(dictionary, "startColorVarianceGreen"),
                number(dictionary, "startColorVarianceBlue"), number(dictionary, "startColorVarianceAlpha"));
    _endColor = Color4F(number(dictionary, "finishColorRed"), number(dictionary, "finishColorGreen"),
                        number(dictionary, "finishColorBlue"), number(dictionary, "finishColorAlpha"));
    _endColorVar =
        Color4F(number(dictionary, "finishColorVarianceRed"), number(dictionary, "finishColorVarianceGreen"),
                number(dictionary, "finishColorVarianceBlue"), number(dictionary, "finishColorVarianceAlpha"));

    _startSize = number(dictionary, "startParticleSize");
    _startSizeVar = number(dictionary, "startParticleSizeVariance");
    _endSize = number(dictionary, "finishParticleSize");
    _endSizeVar = number(dictionary, "finishParticleSizeVariance");

    // The file's source position moves the node itself; _sourcePosition, the offset addParticles()
    // adds to new particles, is not set here.
    setPosition(number(dictionary, "sourcePositionx"), number(dictionary, "sourcePositiony"));
    _posVar = Vec2(number(dictionary, "sourcePositionVariancex"), number(dictionary, "sourcePositionVariancey"));

    _startSpin = number(dictionary, "rotationStart");
    _startSpinVar = number(dictionary, "rotationStartVariance");
    _endSpin = number(dictionary, "rotationEnd");
    _endSpinVar = number(dictionary, "rotationEndVariance");

    // A missing emitterType reads as 0 and selects gravity mode. A value other than 0 or 1 fails
    // the load, although the settings above have already been replaced by then.
    const int emitterType = integer(dictionary, "emitterType");
    if (emitterType == 0) {
        _emitterMode = Mode::GRAVITY;
        modeA.gravity = Vec2(number(dictionary, "gravityx"), number(dictionary, "gravityy"));
        modeA.speed = number(dictionary, "speed");
        modeA.speedVar = number(dictionary, "speedVariance");
        modeA.radialAccel = number(dictionary, "radialAcceleration");
        modeA.radialAccelVar = number(dictionary, "radialAccelVariance");
        modeA.tangentialAccel = number(dictionary, "tangentialAcceleration");
        modeA.tangentialAccelVar = number(dictionary, "tangentialAccelVariance");
        modeA.rotationIsDir = lookUp(dictionary, "rotationIsDir").asBool();
    } else if (emitterType == 1) {
        _emitterMode = Mode::RADIUS;
        auto configuredNumber = [&](const char* key) {
            return configured ? static_cast<float>(integer(dictionary, key)) : number(dictionary, key);
        };
        modeB.startRadius = configuredNumber("maxRadius");
        modeB.startRadiusVar = number(dictionary, "maxRadiusVariance");
        modeB.endRadius = configuredNumber("minRadius");
        modeB.endRadiusVar = dictionary.count("minRadiusVariance") ? number(dictionary, "minRadiusVariance") : 0.0f;
        modeB.rotatePerSecond = configuredNumber("rotatePerSecond");
        modeB.rotatePerSecondVar = number(dictionary, "rotatePerSecondVariance");
    } else {
        return false;
    }

    _life = number(dictionary, "particleLifespan");
    _lifeVar = number(dictionary, "particleLifespanVariance");
    // Emitting the full count once per lifespan keeps the system about full: 150 particles living
    // 3 seconds need 50 per second. With a lifespan of 0 the rate is infinite for a positive
    // count, and update() then fills all the free room at once.
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    // Cleared before the texture is loaded, because setTexture() may turn it on through
    // updateBlendFunc(). The blend function has to be known by then for the same reason.
    _opacityModifyRGB = false;
    const std::string textureName = textureNameIn(lookUp(dictionary, "textureFileName").asString(), dirname);
    if (!textureName.empty()) {
        FileUtils* files = FileUtils::getInstance();
        // A texture that cannot be found by name is not an error yet, as the image may be embedded
        // in the dictionary. The message box is therefore turned off for this load, and the
        // caller's setting is put back afterwards.
        const bool notify = files->isPopupNotify();
        files->setPopupNotify(false);
        Texture2D* texture = _director->getTextureCache()->addImage(textureName);
        files->setPopupNotify(notify);
        if (texture) setTexture(texture);
    }
    // The embedded image is the fallback for when no texture is set. Unlike a name that cannot be
    // loaded, embedded data that cannot be decoded fails the whole initialisation.
    if (!_texture && dictionary.count("textureImageData")) {
        if (!readInlineTexture(lookUp(dictionary, "textureImageData").asString(), textureName)) return false;
    }
    const auto flipped = dictionary.find("yCoordFlipped");
    // Used as a factor on the particles' movement or position, so the default of 1 changes nothing
    // and -1 mirrors.
    _yCoordFlipped = flipped == dictionary.end() ? 1 : flipped->second.asInt();
    return true;
}

// Base64 of a gzip or zlib stream of an image file; an empty text means no texture.
bool ParticleSystem::readInlineTexture(const std::string& encoded, const std::string& textureName) {
    if (encoded.empty()) return true;
    // The decoder takes its length as an unsigned int, so a longer text would be cut by the cast
    // below.
    if (encoded.size() > std::numeric_limits<unsigned int>::max()) return false;
    unsigned char* decoded = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(encoded.data()),
                                           static_cast<unsigned int>(encoded.size()), &decoded);
    // The decoders hand over plain C buffers; these owners free them on each return path,
    // including the failures.
    std::unique_ptr<unsigned char, decltype(&free)> decodedOwner(decoded, &free);
    if (!decoded || decodedLength <= 0) return false;

    unsigned char* inflated = nullptr;
    const ssize_t inflatedLength = ZipUtils::inflateMemory(decoded, decodedLength, &inflated);
    std::unique_ptr<unsigned char, decltype(&free)> inflatedOwner(inflated, &free);
    if (!inflated || inflatedLength <= 0) return false;

    auto* image = new (std::nothrow) Image();
    if (!image) return false;
    const bool decodedImage = image->initWithImageData(inflated, inflatedLength);
    // The key joins the property list's path and the texture name, so embedded images of different
    // files do not collide in the cache under a common name.
    Texture2D* texture =
        decodedImage ? _director->getTextureCache()->addImage(image, _plistFile + textureName) : nullptr;
    // The image is needed just until the texture is made, and is dropped whether or not that
    // worked. The texture itself is kept alive for this system by the reference setTexture()
    // takes.
    image->release();
    if (!texture) return false;
    setTexture(texture);
    return true;
}

// Appends count particles after the live ones and fills them one attribute at a time. The caller
// must make sure they fit in the arrays; update() limits the count to the free room. The loops
// draw from one seed in turn, so reordering them changes what a given seed produces.
void ParticleSystem::addParticles(int count) {
    if (_paused || count <= 0) return;
    uint32_t seed = static_cast<uint32_t>(rand());
    const int start = _particleCount;
    _particleCount += count;
    const int end = _particleCount;
    ParticleData& p = _particleData;
    auto random = [&seed]() { return randomMinus1To1(&seed); };

    // Lifetimes come first because the per-second changes below are divided by them.
    for (int i = start; i < end; ++i) p.timeToLive[i] = std::max(0.0f, _life + _lifeVar * random());
    for (int i = start; i < end; ++i) p.posx[i] = _sourcePosition.x + _posVar.x * random();
    for (int i = start; i < end; ++i) p.posy[i] = _sourcePosition.y + _posVar.y * random();

    auto setColor = [&](float* channel, float value, float variance) {
        for (int i = start; i < end; ++i) channel[i] = clamp01(value + variance * random());
    };
    setColor(p.colorR, _startColor.r, _startColorVar.r);
    setColor(p.colorG, _startColor.g, _startColorVar.g);
    setColor(p.colorB, _startColor.b, _startColorVar.b);
    setColor(p.colorA, _startColor.a, _startColorVar.a);
    // The delta arrays hold the end colour for the moment; toDelta() then turns it into a change
    // per second. A channel going from 1 to 0 over 2 seconds gets -0.5. A lifetime of 0 gives
    // infinity or NaN here, but update() drops such a particle before it applies the deltas.
    setColor(p.deltaColorR, _endColor.r, _endColorVar.r);
    setColor(p.deltaColorG, _endColor.g, _endColorVar.g);
    setColor(p.deltaColorB, _endColor.b, _endColorVar.b);
    setColor(p.deltaColorA, _endColor.a, _endColorVar.a);
    auto toDelta = [&](float* delta, const float* current) {
        for (int i = start; i < end; ++i) delta[i] = (delta[i] - current[i]) / p.timeToLive[i];
    };
    toDelta(p.deltaColorR, p.colorR);
    toDelta(p.deltaColorG, p.colorG);
    toDelta(p.deltaColorB, p.colorB);
    toDelta(p.deltaColorA, p.colorA);

    for (int i = start; i < end; ++i) p.size[i] = std::max(0.0f, _startSize + _startSizeVar * random());
    // This marker value means that the size stays constant, so it must not be used as an actual
    // end size in the division below.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        for (int i = start; i < end; ++i) p.deltaSize[i] = 0;
    } else {
        for (int i = start; i < end; ++i) {
            const float endSize = std::max(0.0f, _endSize + _endSizeVar * random());
            p.deltaSize[i] = (endSize - p.size[i]) / p.timeToLive[i];
        }
    }

    for (int i = start; i < end; ++i) p.rotation[i] = _startSpin + _startSpinVar * random();
    for (int i = start; i < end; ++i) {
        const float endSpin = _endSpin + _endSpinVar * random();
        p.deltaRotation[i] = (endSpin - p.rotation[i]) / p.timeToLive[i];
    }

    // Records where the emitter was at birth: the world position of the node's origin for FREE,
    // its position within the parent for RELATIVE, and zero otherwise. It is stored apart from
    // posx and posy, which are offsets that the simulation changes.
    Vec2 startPosition;
    if (_positionType == PositionType::FREE) {
        startPosition = convertToWorldSpace(Vec2::ZERO);
    } else if (_positionType == PositionType::RELATIVE) {
        startPosition = _position;
    }
    for (int i = start; i < end; ++i) p.startPosX[i] = startPosition.x;
    for (int i = start; i < end; ++i) p.startPosY[i] = startPosition.y;

    if (_emitterMode == Mode::GRAVITY) {
        for (int i = start; i < end; ++i) p.modeA.radialAccel[i] = modeA.radialAccel + modeA.radialAccelVar * random();
        for (int i = start; i < end; ++i) {
            p.modeA.tangentialAccel[i] = modeA.tangentialAccel + modeA.tangentialAccelVar * random();
        }
        for (int i = start; i < end; ++i) {
            const float angle = (_angle + _angleVar * random()) * kDegreesToRadians;
            const float speed = modeA.speed + modeA.speedVar * random();
            p.modeA.dirX[i] = std::cos(angle) * speed;
            p.modeA.dirY[i] = std::sin(angle) * speed;
            // Replaces the start spin with the heading. The sign is flipped because node rotation
            // runs clockwise while atan2 runs counter-clockwise: a particle moving straight up
            // gets -90.
            if (modeA.rotationIsDir) p.rotation[i] = -std::atan2(p.modeA.dirY[i], p.modeA.dirX[i]) * kRadiansToDegrees;
        }
        return;
    }
    for (int i = start; i < end; ++i) p.modeB.radius[i] = modeB.startRadius + modeB.startRadiusVar * random();
    for (int i = start; i < end; ++i) p.modeB.angle[i] = (_angle + _angleVar * random()) * kDegreesToRadians;
    for (int i = start; i < end; ++i) {
        // The array holds radians per second in spite of its name, which lets updateRadiusMode()
        // add it to the angle directly.
        p.modeB.degreesPerSecond[i] = (modeB.rotatePerSecond + modeB.rotatePerSecondVar * random()) * kDegreesToRadians;
    }
    // As with the size, a marker value stands for a constant radius.
    if (modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
        for (int i = start; i < end; ++i) p.modeB.deltaRadius[i] = 0;
    } else {
        for (int i = start; i < end; ++i) {
            const float endRadius = modeB.endRadius + modeB.endRadiusVar * random();
            p.modeB.deltaRadius[i] = (endRadius - p.modeB.radius[i]) / p.timeToLive[i];
        }
    }
}

// Ends emission only. Particles already alive keep moving and ageing in update() until their time
// runs out.
void ParticleSystem::stopSystem() {
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0;
    // The particles are not removed here; with no time left they are dropped by the packing pass
    // of the next update().
    for (int i = 0; i < _particleCount; ++i) _particleData.timeToLive[i] = 0.0f;
}

// A step of zero seconds refreshes the quads without moving anything, though it still runs the
// packing pass, so expired particles disappear.
void ParticleSystem::updateWithNoTime() { update(0.0f); }

void ParticleSystem::update(float dt) {
    if (_isActive && _emissionRate != 0) {
        // Seconds per particle. At 50 particles per second this is 0.02, so a counter of 0.05
        // emits 2 particles and about 0.01 is carried over to the next step.
        const float rate = 1.0f / _emissionRate;
        // Time is not saved up while the system is full; otherwise a burst would follow as soon as
        // particles die.
        if (_particleCount < _totalParticles) {
            _emitCounter += dt;
            if (_emitCounter < 0.0f) _emitCounter = 0.0f;
        }
        // The count is limited to the free room, which keeps addParticles() within
        // _totalParticles, and to at least 0 in case there are more particles than that.
        const float room = static_cast<float>(_totalParticles - _particleCount);
        const int emitCount = static_cast<int>(std::max(0.0f, std::min(room, _emitCounter / rate)));
        addParticles(emitCount);
        _emitCounter -= rate * static_cast<float>(emitCount);
        _elapsed += dt;
        if (_elapsed < 0.0f) _elapsed = 0.0f;
        // Checked after emitting, so the step that passes the duration still adds its particles.
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }

    // Newly added particles are aged by the same step as the older ones.
    for (int i = 0; i < _particleCount; ++i) _particleData.timeToLive[i] -= dt;

    // Live particles stay packed at the front: a dead one takes the place of the last live one.
    // Dead ones at the end are dropped first, but never past the dead one being replaced, so no
    // live particle is lost with them.
    for (int i = 0; i < _particleCount; ++i) {
        // With remaining times of 1, 0, 2, 0 the entry at index 1 is dead: the last entry is
        // dropped, index 2 is copied over index 1, and two live particles remain. The copied entry
        // is known to be alive, so moving on to the next index is correct.
        if (_particleData.timeToLive[i] > 0.0f) continue;
        while (_particleCount - 1 > i && _particleData.timeToLive[_particleCount - 1] <= 0.0f) --_particleCount;
        if (_particleCount - 1 > i) _particleData.copyParticle(i, _particleCount - 1);
        --_particleCount;
        // Tested inside the loop, so it takes the death of the last particle to remove the node; a
        // system that has not emitted yet stays in place.
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            unscheduleUpdate();
            // The parent may hold the last reference: nothing of this node is touched afterwards.
            removeFromParentAndCleanup(true);
            return;
        }
    }

    // Movement comes after the packing pass, so the loops from here on touch live particles only.
    if (_emitterMode == Mode::GRAVITY) {
        updateGravityMode(dt);
    } else {
        updateRadiusMode(dt);
    }

    ParticleData& p = _particleData;
    for (int i = 0; i < _particleCount; ++i) {
        p.colorR[i] += p.deltaColorR[i] * dt;
        p.colorG[i] += p.deltaColorG[i] * dt;
        p.colorB[i] += p.deltaColorB[i] * dt;
        p.colorA[i] += p.deltaColorA[i] * dt;
    }
    // A step can overshoot the end of a shrinking particle's life, so the size is kept from going
    // negative.
    for (int i = 0; i < _particleCount; ++i) p.size[i] = std::max(0.0f, p.size[i] + p.deltaSize[i] * dt);
    for (int i = 0; i < _particleCount; ++i) p.rotation[i] += p.deltaRotation[i] * dt;

    updateParticleQuads();
    // Cleared only after the quads are updated, so that the flag raised by the transform setters
    // is still up during that call.
    _transformSystemDirty = false;
    if (_visible) postStep();
}

// Adds radial and tangential acceleration and gravity to each velocity, then moves the particle by
// the new velocity. From rest, with gravity of -100 in y and a step of 0.1, the velocity becomes
// -10 and the particle moves by -1. The flip applies to the movement alone, so the stored velocity
// stays unflipped.
void ParticleSystem::updateGravityMode(float dt) {
    ParticleData& p = _particleData;
    const float flip = static_cast<float>(_yCoordFlipped);
    for (int i = 0; i < _particleCount; ++i) {
        Vec2 radial;
        const Vec2 position(p.posx[i], p.posy[i]);
        // Below this length the normalisation would divide by (nearly) zero.
        if ((position.x != 0 || position.y != 0) && position.length() >= 2e-37f) radial = position.getNormalized();
        // The radial direction turned by 90 degrees counter-clockwise: (1, 0) becomes (0, 1). At
        // the origin both directions are zero, which leaves gravity alone.
        Vec2 tangential(-radial.y, radial.x);
        tangential *= p.modeA.tangentialAccel[i];
        radial *= p.modeA.radialAccel[i];
        const Vec2 accel = radial + tangential + modeA.gravity;
        p.modeA.dirX[i] += accel.x * dt;
        p.modeA.dirY[i] += accel.y * dt;
        p.posx[i] += p.modeA.dirX[i] * dt * flip;
        p.posy[i] += p.modeA.dirY[i] * dt * flip;
    }
}

// Computes the position afresh from angle and radius, overwriting the one addParticles() stored.
// Because of the minus signs a particle at angle 0 and radius 10 sits at x = -10, on the opposite
// side of the centre from its angle.
void ParticleSystem::updateRadiusMode(float dt) {
    ParticleData& p = _particleData;
    const float flip = static_cast<float>(_yCoordFlipped);
    for (int i = 0; i < _particleCount; ++i) {
        p.modeB.angle[i] += p.modeB.degreesPerSecond[i] * dt;
        p.modeB.radius[i] += p.modeB.deltaRadius[i] * dt;
        p.posx[i] = -std::cos(p.modeB.angle[i]) * p.modeB.radius[i];
        p.posy[i] = -std::sin(p.modeB.angle[i]) * p.modeB.radius[i] * flip;
    }
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    // The new texture is retained before the old one is released, in case the old one holds the
    // last reference to it. The system owns one reference, which the destructor gives back.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(_texture);
    _texture = texture;
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blendFunc == blendFunc) return;
    _blendFunc = blendFunc;
    updateBlendFunc();
}

// Matches the premultiplied default to the texture's actual format; another blend function is left
// as it was chosen. Without a texture there is nothing to match, and setTexture() calls this again
// later.
void ParticleSystem::updateBlendFunc() {
    if (!_texture) return;
    _opacityModifyRGB = false;
    if (_blendFunc != BlendFunc::ALPHA_PREMULTIPLIED) return;
    if (_texture->hasPremultipliedAlpha()) {
        _opacityModifyRGB = true;
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

bool ParticleSystem::isBlendAdditive() const { return _blendFunc == BlendFunc::ADDITIVE; }

void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        _blendFunc = BlendFunc::ADDITIVE;
    } else if (_texture && !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    }
}

// Like the other transform setters below, raises the flag before passing the value on to Node; the
// next full update() clears it.
void ParticleSystem::setScaleX(float newScaleX) {
    _transformSystemDirty = true;
    Node::setScaleX(newScaleX);
}

void ParticleSystem::setScaleY(float newScaleY) {
    _transformSystemDirty = true;
    Node::setScaleY(newScaleY);
}

void ParticleSystem::setScale(float s) {
    _transformSystemDirty = true;
    Node::setScale(s);
}

void ParticleSystem::setRotation(float newRotation) {
    _transformSystemDirty = true;
    Node::setRotation(newRotation);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Lower priorities run first, so nodes updated at the default priority of 0 have moved before
    // the emitter reads its position.
    scheduleUpdateWithPriority(1);
}

// Without updates, particles neither move nor age while the node is off stage; they carry on from
// the same state after the next onEnter().
void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

NS_CC_END
