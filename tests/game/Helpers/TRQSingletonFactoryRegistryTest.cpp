/*
 * Checks a registry that maps ids to factory functions and builds an instance on the first request
 * for it. The model tests cover reuse, remembered misses and the typed lookup; the screen test
 * follows reference counts through the creation hook and the clearing. The creation counters are
 * globals, so a test that reads one sets it to zero first.
 */
#include "Helpers/TRQSingletonFactoryRegistry.h"

#include <gtest/gtest.h>

#include "game/model/AbstractModel.h"
#include "game/model/Model.h"

namespace {

int g_created = 0;

class FirstModel : public AbstractModel {};
class SecondModel : public AbstractModel {};

AbstractModel* makeFirst() {
    ++g_created;
    return new FirstModel();
}
AbstractModel* makeSecond() {
    return new SecondModel();
}

// Stands in for a reference-counted screen.
class CountedScreen {
public:
    virtual ~CountedScreen() = default;
    void retain() { ++references; }
    // Deletes itself on the last release, so the pointer must not be used after that.
    void release() {
        if (--references == 0) delete this;
    }
    int references = 1;
};

int g_screensMade = 0;
CountedScreen* makeScreen() {
    ++g_screensMade;
    return new CountedScreen();
}
void retainScreen(CountedScreen* screen) {
    screen->retain();
}

}  // namespace

TEST(ModelRegistry, CreatesOnceAndRemembersMissingIds) {
    g_created = 0;
    TRQSingletonFactoryRegistry<AbstractModel> registry;
    registry.addFactory(0, makeFirst);
    AbstractModel* first = registry.get(0);
    EXPECT_EQ(registry.get(0), first);
    EXPECT_EQ(g_created, 1);

    // The miss is stored under id 4, so the factory added next has no effect. Factories must be
    // registered before the first request for their id.
    EXPECT_EQ(registry.get(4), nullptr);
    registry.addFactory(4, makeSecond);
    EXPECT_EQ(registry.get(4), nullptr);

    registry.addFactory(3, makeSecond);
    AbstractModel* made = registry.get(3);
    SecondModel other;
    // The id already has an instance, so this add is ignored and the first one stays.
    registry.add(3, &other);
    EXPECT_EQ(registry.get(3), made);
}

TEST(ModelRegistry, TypedGetChecksTheClass) {
    TRQSingletonFactoryRegistry<AbstractModel> registry;
    registry.addFactory(0, makeFirst);
    EXPECT_NE(registry.get<FirstModel>(0), nullptr);
    // The instance exists, but it is of another class, so the typed lookup gives null instead of a
    // wrong cast.
    EXPECT_EQ(registry.get<SecondModel>(0), nullptr);
}

TEST(ModelRegistry, ClearingReleasesAndTheHookRetainsNewOnes) {
    g_screensMade = 0;
    TRQSingletonFactoryRegistry<CountedScreen> screens;
    screens.setPostCreateHook(retainScreen);
    screens.addFactory(10, makeScreen);
    CountedScreen* first = screens.get(10);
    // One reference comes from creation and one from the hook.
    EXPECT_EQ(first->references, 2);
    first->retain();  // held elsewhere too, so it survives the clearing
    screens.clearInstanceMap();
    // The extra retain made it 3 and the clearing gave one back.
    EXPECT_EQ(first->references, 2);
    CountedScreen* second = screens.get(10);
    // The first screen is still alive, so its address cannot have been reused and the comparison
    // is reliable.
    EXPECT_NE(second, first);
    EXPECT_EQ(g_screensMade, 2);
    EXPECT_EQ(second->references, 2);
    first->release();
    first->release();
    // Takes the second screen from 2 references to 1; the release that follows deletes it.
    screens.clearInstanceMap();
    second->release();
}

TEST(ModelRegistry, SharedModelIsOneRegistry) {
    EXPECT_NE(Model::sharedModel(), nullptr);
    EXPECT_EQ(Model::sharedModel(), Model::getRegistry());
}
