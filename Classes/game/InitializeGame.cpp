/*
 * Creates the game view, has the atlases loaded, and starts the view and reports success once the
 * loader calls back, which happens before execute returns.
 */
#include "game/InitializeGame.h"

#include "Game.h"
#include "Helpers/TRQAsyncResponder.h"
#include "game/AssetManager.h"
#include "game/view/GameView.h"

void InitializeGame::execute() {
    setName("Initialize");
    GameView::sharedView();
    Game::kd_debug_ts_start("AssetsLoadTime");
    auto responder = TRQAsyncResponder::create(this, &InitializeGame::onAssetsLoaded);
    AssetManager::sharedAssetManager()->loadAssets(responder);
}

void InitializeGame::onAssetsLoaded(void*) {
    GameView::sharedView()->start();
    commandSuccess(nullptr);
}
