/*
 * Steps particle systems with fixed frame times and checks how many particles live, where they
 * are, and which quads and draw batches result. A bare simulation class covers emission, death and
 * reset without textures or drawing, while the quad and galaxy systems cover property lists,
 * textures and vertices. Random numbers are seeded before each test, and the helper that advances
 * frames returns the live count after each one. Teardown frees the pooled systems first, then the
 * cached textures, and shuts the engine down last.
 */
#include "2d/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/ParticleGalaxy.h"
#include "2d/ParticleSystemQuad.h"
#include "DrawingFixture.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/TempFolder.h"

using namespace cocos2d;

namespace {

// Ends in a slash, so a file name can be appended directly.
const std::string kParticles = CC_TEST_DATA_DIR "/particles/";
constexpr float kFrame = 1.0f / 60;

// The simulation alone, configured in code: emits `rate` particles a second that live `life`
// seconds and drift upwards.
class TestSystem : public ParticleSystem {
public:
    // Sets up an endless emitter in code; a test that needs an end sets its own duration. The
    // spread in angle and start position makes a particle's path depend on the random numbers,
    // which the seed comparison relies on. A rate of 0 switches emission off, leaving addParticles
    // as the source.
    static TestSystem* create(int total, float rate, float life, float lifeVar = 0) {
        auto* system = new TestSystem();
        system->initWithTotalParticles(total);
        system->autorelease();
        system->setEmissionRate(rate);
        system->setLife(life);
        system->setLifeVar(lifeVar);
        system->setDuration(DURATION_INFINITY);
        system->setSpeed(20);
        system->setAngle(90);
        system->setAngleVar(30);
        system->setPosVar(Vec2(4, 4));
        return system;
    }

    // Hands out the live arrays for writing, so a test can plant exact lifetimes and positions and
    // watch them change without fetching the arrays again.
    ParticleData& data() { return _particleData; }
    // Emission time not yet spent on a particle, in seconds.
    float emitCounter() const { return _emitCounter; }
};

class ParticleSystemTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        // Runs before each test, so a result does not depend on which tests ran earlier.
        srand(1234);
    }
    void TearDown() override {
        // Systems still waiting in the pool hold references to their textures, so they go first.
        // The base teardown comes last because the two lines here still need the director and its
        // cache.
        PoolManager::getInstance()->getCurrentPool()->clear();
        director()->getTextureCache()->removeAllTextures();
        DrawingFixture::TearDown();
    }

    // Entry i is the count after frame i + 1. Several tests ignore the result and use this simply
    // to let time pass.
    static std::vector<int> countsOver(ParticleSystem* system, int frames, float dt = kFrame) {
        std::vector<int> counts;
        for (int i = 0; i < frames; ++i) {
            system->update(dt);
            counts.push_back(system->getParticleCount());
        }
        return counts;
    }
};

// --- Simulation ---

TEST_F(ParticleSystemTest, SeededCountsOverScriptedFramesRepeatExactly) {
    // Seeds, simulates 90 frames of 1/60 s and then 30 of 1/30 s, and returns 120 counts together
    // with the first particle's x. The change of frame length shows that emission follows time and
    // not the number of frames.
    auto run = [](unsigned seed) {
        srand(seed);
        TestSystem* system = TestSystem::create(20, 10, 1.0f, 0.5f);
        std::vector<int> counts = countsOver(system, 90);
        const std::vector<int> slower = countsOver(system, 30, 1.0f / 30);
        counts.insert(counts.end(), slower.begin(), slower.end());
        return std::make_pair(counts, system->data().posx[0]);
    };
    const auto first = run(42);
    // One particle every sixth frame, the fraction kept in the counter; the first deaths come after
    // 0.6 s, and lives of 0.5 to 1.5 s hold the count near 10 a second x 1 s.
    EXPECT_EQ(first.first[4], 0);
    // Index 5 is the sixth frame: 6 / 60 = 0.1 s, the interval at 10 a second. Index 47 is 48
    // frames, so 8 emitted and none dead; by index 59 ten have been emitted and one has died.
    EXPECT_EQ(first.first[5], 1);
    EXPECT_EQ(first.first[11], 2);
    EXPECT_EQ(first.first[47], 8);
    EXPECT_EQ(first.first[59], 9);
    EXPECT_EQ(first.first[89], 10);
    EXPECT_EQ(first.first[119], 11);
    // The upper limit is 10 a second times the longest life of 1.5 s. It lies below the capacity
    // of 20, so the counts are shaped by rate and life and never by a full system.
    EXPECT_LE(*std::max_element(first.first.begin(), first.first.end()), 15);
    const auto again = run(42);
    EXPECT_EQ(again.first, first.first);
    EXPECT_FLOAT_EQ(again.second, first.second);
    // The counts of two seeds might coincide, so the start position is compared instead.
    EXPECT_NE(run(43).second, first.second);
}

TEST_F(ParticleSystemTest, AFullSystemSavesNoEmitTimeForABurstLater) {
    TestSystem* system = TestSystem::create(5, 60, 0.5f);
    // At 60 a second one particle comes per frame, so five frames fill the five places.
    countsOver(system, 5);
    EXPECT_EQ(system->getParticleCount(), 5);
    EXPECT_TRUE(system->isFull());
    countsOver(system, 25);  // the first five die at 0.5 s
    // One emission interval is 1/60 s, with a little room for rounding. If time were saved while
    // the system is full, some 25 frames would have piled up and been released as soon as places
    // became free.
    EXPECT_LT(system->emitCounter(), 1.0f / 60 + 1e-6f);
    EXPECT_LE(system->getParticleCount(), 5);
}

TEST_F(ParticleSystemTest, AFinishedDurationStopsEmittingButLetsParticlesLive) {
    TestSystem* system = TestSystem::create(100, 10, 5);
    system->setDuration(2);
    // 130 frames are about 2.17 s, just past the duration. The elapsed time still reads 2, because
    // stopping sets it to the duration.
    countsOver(system, 130);
    EXPECT_FALSE(system->isActive());
    EXPECT_FLOAT_EQ(system->getElapsed(), 2);
    const int alive = system->getParticleCount();
    // Two seconds at 10 a second give 20 particles; 19 allows for rounding at the last one.
    EXPECT_GE(alive, 19);
    const float y = system->data().posy[0];
    // The oldest particle is under 3 s old after these frames and lives for 5, so the count may
    // not change, while the height must still grow.
    countsOver(system, 30);
    EXPECT_EQ(system->getParticleCount(), alive);
    EXPECT_GT(system->data().posy[0], y);
}

TEST_F(ParticleSystemTest, ResetKillsLiveParticlesAtTheNextUpdateAndRestartsTheDuration) {
    TestSystem* system = TestSystem::create(100, 30, 5);
    system->setDuration(1);
    // 70 frames outlast the duration of 1 s, so the reset has to bring a stopped system back to
    // life.
    countsOver(system, 70);
    EXPECT_FALSE(system->isActive());
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    EXPECT_FLOAT_EQ(system->getElapsed(), 0);
    // A step of no time retires the old particles but leaves none to emit, so the count is exactly
    // 0.
    system->update(0);
    EXPECT_EQ(system->getParticleCount(), 0);
    countsOver(system, 30);
    EXPECT_GT(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, PausedEmissionsDropTheirTimeInsteadOfBurstingAfterwards) {
    TestSystem* system = TestSystem::create(100, 60, 10);
    system->pauseEmissions();
    // Half a second at 60 a second would be worth 30 particles. After resuming, one frame must
    // yield one particle and not that backlog.
    countsOver(system, 30);
    EXPECT_EQ(system->getParticleCount(), 0);
    system->resumeEmissions();
    system->update(kFrame);
    EXPECT_EQ(system->getParticleCount(), 1);
}

// The last particle dies before the others: it must take only itself along.
TEST_F(ParticleSystemTest, AParticleDyingAtTheEndLeavesTheLiveOnesBeforeIt) {
    TestSystem* system = TestSystem::create(3, 0, 1);
    system->addParticles(3);
    ParticleData& p = system->data();
    // Lifetimes are planted by hand so that exactly the last slot expires in the first step. The x
    // of 77 marks the middle particle, to recognise it after it has moved.
    p.timeToLive[0] = 5;
    p.timeToLive[1] = 5;
    p.timeToLive[2] = 0.01f;
    p.posx[1] = 77;
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 2);
    // Now the first slot expires instead. The survivor is moved down into slot 0, where its x is
    // looked for.
    p.timeToLive[0] = 0.01f;
    system->update(0.1f);
    ASSERT_EQ(system->getParticleCount(), 1);
    EXPECT_NEAR(p.posx[0], 77, 1);
}

TEST_F(ParticleSystemTest, ALifeOfZeroIsRetiredInTheUpdateThatEmittedIt) {
    TestSystem* system = TestSystem::create(10, 60, 0);
    // One frame is just long enough to emit one particle at 60 a second, so the count is 0 because
    // it was retired and not because nothing was emitted.
    system->update(kFrame);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleSystemTest, EndSizeMinusOneKeepsTheSizeAndAnOriginParticleFeelsNoRadialPull) {
    TestSystem* system = TestSystem::create(1, 0, 10);
    system->setStartSize(12);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    // No speed and no position spread leave the particle exactly on the origin, where the
    // direction for the radial and tangential pull has zero length. Dividing by that length would
    // give a NaN, which the comparisons with 0 would fail.
    system->setSpeed(0);
    system->setPosVar(Vec2::ZERO);
    system->setRadialAccel(100);
    system->setTangentialAccel(100);
    system->addParticles(1);
    countsOver(system, 30);
    EXPECT_FLOAT_EQ(system->data().size[0], 12);
    EXPECT_FLOAT_EQ(system->data().posx[0], 0);
    EXPECT_FLOAT_EQ(system->data().posy[0], 0);
}

TEST_F(ParticleSystemTest, AutoRemoveTakesTheSystemOffItsParentWithTheLastParticle) {
    Node* parent = Node::create();
    TestSystem* system = TestSystem::create(1, 0, 0.05f);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system);
    system->addParticles(1);
    // The step of 0.1 s is longer than the life of 0.05 s. The system leaves its parent inside its
    // own update, and the pool's reference keeps it alive until the call returns.
    system->update(0.1f);
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

// --- Property lists ---

TEST_F(ParticleSystemTest, APropertyListWithInlineGzipBase64TextureLoads) {
    ParticleSystemQuad* system = ParticleSystemQuad::create(kParticles + "fountain_inline.plist");
    // Stops the test here on a failed load, since the lines below use the pointer.
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 40);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 20);
    EXPECT_EQ(system->getPosition(), Vec2(240, 160));
    EXPECT_EQ(system->getGravity(), Vec2(0, -50));
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(system->getYCoordFlipped(), 1);
    EXPECT_TRUE(system->isBlendAdditive());
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 32);
    EXPECT_EQ(system->getTexture()->getPixelsHigh(), 32);
    // Cached under the list's full path followed by the texture name.
    EXPECT_EQ(director()->getTextureCache()->getTextureForKey(system->getPlistFile() + kParticles +
                                                             "fountain_spot.png"),
              system->getTexture());
}

struct CorruptCase {
    const char* name;
    const char* file;
};

// Adds the parameter to the particle fixture, so these cases get the same seeding and teardown as
// the others.
class ParticlePlistCorruptTest : public ParticleSystemTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(ParticlePlistCorruptTest, FailsCleanly) {
    // A load that fails at any stage has to come back as null and not as a partly configured
    // system.
    EXPECT_EQ(ParticleSystemQuad::create(kParticles + GetParam().file), nullptr);
}

// One row for each file; the first column becomes the test's suffix and so has to be unique.
const CorruptCase kCorruptCases[] = {
    {"NotBase64", "corrupt_base64.plist"},
    {"NotGzip", "corrupt_not_gzip.plist"},
    {"NotAnImage", "corrupt_not_image.plist"},
    {"Truncated", "corrupt_truncated.plist"},
    {"MissingFile", "no_such_file.plist"},
};

INSTANTIATE_TEST_SUITE_P(Files, ParticlePlistCorruptTest, ::testing::ValuesIn(kCorruptCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

TEST_F(ParticleSystemTest, BadCountsAndEmitterTypesFailTheLoad) {
    auto load = [](const ValueMap& dictionary) {
        // A local subclass that makes the protected dictionary loader callable. The object is
        // released by hand and the result is read before that.
        struct Probe : ParticleSystemQuad {
            bool load(const ValueMap& d) { return initWithDictionary(d); }
        };
        auto* probe = new Probe();
        const bool ok = probe->load(dictionary);
        probe->release();
        return ok;
    };
    // The smallest dictionary used here. It has no emitter type, and the load must still succeed.
    ValueMap dictionary{{"maxParticles", Value(10)}, {"particleLifespan", Value(1.0f)}};
    EXPECT_TRUE(load(dictionary));
    dictionary["emitterType"] = Value(2);
    EXPECT_FALSE(load(dictionary));
    // Puts a valid type back, so the failures that follow can come from the particle count alone.
    dictionary["emitterType"] = Value(1);
    EXPECT_TRUE(load(dictionary));
    dictionary["maxParticles"] = Value(-1);
    EXPECT_FALSE(load(dictionary));
    // One above the limit tests the boundary itself. The largest 32-bit integer below would
    // overflow if it were multiplied by a size before being checked.
    dictionary["maxParticles"] = Value(ParticleSystemQuad::MAX_PARTICLES + 1);
    EXPECT_FALSE(load(dictionary));
    dictionary["maxParticles"] = Value(2147483647);
    EXPECT_FALSE(load(dictionary));
}

TEST_F(ParticleSystemTest, RadiusModeReadsItsKeysAndFlipsOnlyY) {
    ParticleSystemQuad* system = ParticleSystemQuad::create(kParticles + "vortex_radius.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS);
    EXPECT_FLOAT_EQ(system->getStartRadius(), 100);
    EXPECT_FLOAT_EQ(system->getEndRadiusVar(), 0);  // no "minRadiusVariance"
    EXPECT_EQ(system->getYCoordFlipped(), -1);
    EXPECT_EQ(system->getTexture(), nullptr);
    // No spread in angle and no emission leave a single particle with a known direction. The
    // update by 0 s then works out its position from angle and radius without ageing or turning
    // it.
    system->setAngleVar(0);
    system->setEmissionRate(0);
    system->addParticles(1);
    system->update(0);
    // Angle 90 degrees: -cos(90) x 100 on x, -sin(90) x 100 x -1 on y.
    const ParticleData& p = system->getParticleData();
    EXPECT_NEAR(p.posx[0], 0, 1e-3);
    EXPECT_NEAR(p.posy[0], 100, 1e-3);
}

TEST_F(ParticleSystemTest, ATextureNamedInAnotherFolderIsLookedUpBesideTheList) {
    cctest::TempFolder folder;
    cctest::RgbaImage spot;
    spot.width = 4;
    spot.height = 2;
    // Four bytes of 255 for each of the 4 x 2 pixels, an opaque white. The width of 4 tells this
    // image from the 32-pixel one stored in the list.
    spot.pixels.assign(4 * 2 * 4, 255);
    ASSERT_TRUE(cctest::writePng(folder.path() + "spot.png", spot));
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(kParticles + "fountain_inline.plist");
    // With the inline data gone, the texture can only come from a file.
    dictionary.erase("textureImageData");

    // The first name points to another folder, so its last part has to be looked up beside the
    // list; the second is already a bare file name. Both must end at the same image.
    for (const char* name : {"/somewhere/else/spot.png", "spot.png"}) {
        dictionary["textureFileName"] = Value(name);
        ASSERT_TRUE(FileUtils::getInstance()->writeToFile(dictionary, folder.path() + "list.plist"));
        ParticleSystemQuad* system = ParticleSystemQuad::create(folder.path() + "list.plist");
        ASSERT_NE(system, nullptr) << name;
        ASSERT_NE(system->getTexture(), nullptr) << name;
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 4) << name;
    }
    // Neither a file nor inline data: the system loads without a texture.
    dictionary["textureFileName"] = Value("missing.png");
    ASSERT_TRUE(FileUtils::getInstance()->writeToFile(dictionary, folder.path() + "bare.plist"));
    ParticleSystemQuad* bare = ParticleSystemQuad::create(folder.path() + "bare.plist");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getTexture(), nullptr);
}

// --- Quads and presets ---

TEST_F(ParticleSystemTest, GalaxyEmitsFiftyASecondFromTheCentreAdditiveBlueFadingToBlack) {
    ParticleGalaxy* galaxy = ParticleGalaxy::createWithTotalParticles(200);
    ASSERT_NE(galaxy, nullptr);
    // The rate is the capacity divided by the mean life: 200 / 4 s = 50.
    EXPECT_FLOAT_EQ(galaxy->getEmissionRate(), 50);
    EXPECT_EQ(galaxy->getPosition(), Vec2(240, 160));
    EXPECT_TRUE(galaxy->isBlendAdditive());
    EXPECT_FLOAT_EQ(galaxy->getDuration(), ParticleSystem::DURATION_INFINITY);
    ASSERT_NE(galaxy->getTexture(), nullptr);
    EXPECT_EQ(galaxy->getTexture(), director()->getTextureCache()->getTextureForKey("/__firePngData"));
    EXPECT_EQ(galaxy->getTexture()->getPixelsWide(), 32);
    EXPECT_EQ(galaxy->getStartColor(), Color4F(0.12f, 0.25f, 0.76f, 1.0f));
    EXPECT_EQ(galaxy->getEndColor(), Color4F(0, 0, 0, 1));

    // Sixty frames are one second, so 50 particles, give or take one for rounding. After the
    // second round the age is 2 s, still below the shortest life.
    countsOver(galaxy, 60);
    // Lives are at least 3 s: nothing has died yet, so the count is what was emitted.
    EXPECT_NEAR(galaxy->getParticleCount(), 50, 1);
    countsOver(galaxy, 60);
    EXPECT_NEAR(galaxy->getParticleCount(), 100, 1);
}

TEST_F(ParticleSystemTest, GalaxyDrawsOneQuadCommandOnlyWhenParticlesLive) {
    ParticleGalaxy* galaxy = ParticleGalaxy::createWithTotalParticles(50);
    galaxy->setPosition(0, 0);
    // With no particle alive the system must add no draw command, not even an empty one.
    drawFrame(galaxy);
    EXPECT_EQ(renderer()->getDrawnBatches(), 0);

    // Without speed or acceleration the particles stay on the source position, so the pixel to
    // look at is known.
    galaxy->setSpeed(0);
    galaxy->setSpeedVar(0);
    galaxy->setRadialAccel(0);
    galaxy->setTangentialAccel(0);
    galaxy->setSourcePosition(Vec2(100, 100));
    countsOver(galaxy, 30);
    drawFrame(galaxy);
    EXPECT_EQ(renderer()->getDrawnBatches(), 1);
    const cctest::RgbaImage frame = readFrame();
    // The frame is addressed from the top row down while the scene's y grows upwards, hence height
    // - 1 - y. Bytes 0 and 2 of a pixel are red and blue.
    const uint8_t* centre = frame.at(100, frame.height - 1 - 100);
    EXPECT_GT(centre[2], centre[0]);  // bluish
    EXPECT_GT(centre[2], 60);
    // A point well away from the source must show no blue, so the colour above comes from the
    // particles and not from the background.
    const uint8_t* far = frame.at(300, frame.height - 1 - 250);
    EXPECT_EQ(far[2], 0);
}

TEST_F(ParticleSystemTest, ARotatedQuadTurnsItsCornersAroundTheParticle) {
    ParticleGalaxy* system = ParticleGalaxy::createWithTotalParticles(1);
    // In this mode the particle's own coordinates go into the quad without correction for where
    // the system stands.
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->setEmissionRate(0);
    system->addParticles(1);
    // The accessor returns a const reference, and the test needs to write exact values. Calling
    // updateParticleQuads instead of update keeps the simulation from changing them.
    ParticleData& p = const_cast<ParticleData&>(system->getParticleData());
    p.posx[0] = 50;
    p.posy[0] = 20;
    p.size[0] = 10;
    p.rotation[0] = 90;
    system->updateParticleQuads();
    const V3F_C4B_T2F_Quad& quad = system->getQuads()[0];
    // The half size is 5. A clockwise quarter turn takes (x, y) to (y, -x), so the bottom left
    // corner (-5, -5) becomes (-5, 5) and the top right (5, 5) becomes (5, -5).
    EXPECT_NEAR(quad.bl.vertices.x, 50 - 5, 1e-4);
    EXPECT_NEAR(quad.bl.vertices.y, 20 + 5, 1e-4);
    EXPECT_NEAR(quad.tr.vertices.x, 50 + 5, 1e-4);
    EXPECT_NEAR(quad.tr.vertices.y, 20 - 5, 1e-4);
    // The second triangle starts at vertex 3 and ends at vertex 1.
    EXPECT_EQ(system->getIndices()[3], 3);
    EXPECT_EQ(system->getIndices()[5], 1);
}

// The parent moves 30 points right. Quads are in the system's node space: a particle fixed in the
// world moves back by 30 there, one that follows the parent stays.
TEST_F(ParticleSystemTest, FreeParticlesStayInTheWorldWhileRelativeOnesFollowTheParent) {
    for (auto type : {ParticleSystem::PositionType::FREE, ParticleSystem::PositionType::RELATIVE}) {
        Node* parent = Node::create();
        ParticleGalaxy* system = ParticleGalaxy::createWithTotalParticles(1);
        parent->addChild(system);
        system->setPositionType(type);
        // Set before the particle is added, because a particle remembers where the system stood
        // when it was emitted.
        system->setPosition(100, 100);
        system->setEmissionRate(0);
        system->addParticles(1);
        // Quads are rebuilt without an update, so the particle doesn't move by itself and the
        // difference comes from the parent alone.
        system->updateParticleQuads();
        const float before = system->getQuads()[0].bl.vertices.x;
        parent->setPosition(30, 0);
        system->updateParticleQuads();
        const float after = system->getQuads()[0].bl.vertices.x;
        EXPECT_NEAR(after - before, type == ParticleSystem::PositionType::FREE ? -30 : 0, 1e-3)
            << static_cast<int>(type);
    }
}

TEST_F(ParticleSystemTest, TotalParticlesShrinkInPlaceAndGrowByReallocatingBothResetting) {
    ParticleGalaxy* system = ParticleGalaxy::createWithTotalParticles(20);
    countsOver(system, 30);
    // Needed for the later check: a count of 0 after shrinking means something only if there were
    // particles before.
    ASSERT_GT(system->getParticleCount(), 0);
    const V3F_C4B_T2F_Quad* quads = system->getQuads();
    system->setTotalParticles(10);
    EXPECT_EQ(system->getTotalParticles(), 10);
    // The same address shows that the buffer was kept. The rate follows the new total: 10 / 4 =
    // 2.5 a second.
    EXPECT_EQ(system->getQuads(), quads);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 10.0f / 4);
    // The reset takes effect in an update, and one of zero length clears the particles without
    // emitting new ones.
    system->update(0);
    EXPECT_EQ(system->getParticleCount(), 0);

    system->setTotalParticles(400);
    EXPECT_EQ(system->getTotalParticles(), 400);
    // Looks at the last of the 400 quads, with 6 indices and 4 vertices each: index 2397 must hold
    // vertex 1599. Together with the texture coordinate below it shows that the new part of the
    // buffers was filled in, not just allocated.
    EXPECT_EQ(system->getIndices()[399 * 6 + 3], 399 * 4 + 3);
    EXPECT_FLOAT_EQ(system->getQuads()[399].tr.texCoords.u, 1);
    // One frame retires what the reset marked before the starting count is taken. From then on 400
    // / 4 = 100 particles a second arrive, and none dies within that second.
    system->update(kFrame);
    const int start = system->getParticleCount();
    countsOver(system, 60);
    EXPECT_NEAR(system->getParticleCount() - start, 100, 1);

    // A total above the limit is refused and the old one stays in force.
    system->setTotalParticles(ParticleSystemQuad::MAX_PARTICLES + 1);
    EXPECT_EQ(system->getTotalParticles(), 400);
}

}  // namespace
