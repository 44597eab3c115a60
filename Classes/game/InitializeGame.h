#pragma once

#include "Helpers/TRQCommand.h"

// The game module's start: loads the atlases, then starts the game view.
class InitializeGame : public TRQCommand {
public:
    void execute() override;
    void onAssetsLoaded(void* data);
};
