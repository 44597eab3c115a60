#pragma once

// Every test starts from the state a fresh program starts from, whatever the tests before it did: the
// programs run all their tests in one process, in shuffled order.
//
// startFresh() first runs the steps that code above the engine registered (the game's managers, screens
// and settings), then ends the engine's director, which takes the scheduler, the event dispatcher, the
// texture, sprite-frame, animation and shader caches and the file utilities with their search paths
// along; the next Director::getInstance() makes them anew. A font atlas still cached then fails the
// test: every text node holds its atlas, so one outlived the director (retained and never released, or
// kept by a static), with textures of a context that is gone. The engine fixtures (EngineGLTest and what
// derives from it) and the game's store fixture call it before and after each test.
//
//   // In a header every fixture of the game's tests includes: registered once per program.
//   inline const bool kGameStateRegistered = cctest::addFreshStateStep(&resetGameState);

namespace cctest {

using FreshStateStep = void (*)();

// Adds a step to startFresh() (a step added twice runs once); returns true, for use as an initialiser.
bool addFreshStateStep(FreshStateStep step);

void startFresh();

}  // namespace cctest
