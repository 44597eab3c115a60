#pragma once

// Screen ids; GameView binds each to its screen class at start-up. Other ids have no screen.
struct ScreenID {
    enum ID : unsigned {
        BLANK = 0,
        WORD_SELECT = 3,
        BRIDGE_TEST_PANEL = 8,
        GAMEBOARD_DRAWING = 10,
        GAMEBOARD_GUESSING = 11,
        GAMEBOARD_BLITZQUIZ = 12,
        GAMEBOARD_PLAYBACK = 13,
        WORD_SELECT_NEW = 20,
        LOGIN = 21,
        MAIN = 22,
        GAME_STARTING = 23,
        BLITZQUIZ_START = 24,
        BLITZQUIZ_RESULTS = 25,
        LANGUAGE_SELECTION = 26,
        BADGE_COMPLETION = 27,
        COIN_SHOP = 28,
        BOMB_SHOP = 29,
        BADGES = 30,
        FB_INVITE = 31,
        ACCOUNT_SETTINGS = 32,
        CHALLENGE_DASHBOARD = 33,
        NO_ADS = 34,
    };
};
