#pragma once

// Tunable numbers of the game with built-in defaults; the remote configuration overwrites them.
class GameConstants {
public:
    // Ink allowance of a drawing, in kilobytes.
    static int GetInkMaxSize();
    // Values of 0 or less restore the default.
    static void SetInkMaxSize(int kilobytes);
};
