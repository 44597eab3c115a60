/*
 * Holds constant style records that are filled by position, so their values depend on the field
 * order in Style.h: a field added or moved there shifts the meaning of every value after it. Icon
 * records nest the text style in inner braces and add four icon values. The string at the end has
 * the same text as PopupRowPieces::kEdgePiece, and the two must change together for lookups by
 * name to keep working.
 */
#pragma once

#include "game/ui/Style.h"

// The named text styles shared by the navigation bar, status box, balance bar, streak ribbon, result
// layers and the bridge test panel. Every record has zero dimensions, no growth and top alignment.
namespace StyleSheet {

// Read in order: font, size 14, white, centred, flag 1, black second colour, no offset, opacity 0,
// then dimensions, growth and vertical alignment.
inline constexpr Style::FontStyle statusBoxMessage{
    "FSPimlico-BlackItalic", 14, {255, 255, 255}, 1, 1, {0, 0, 0}, 0, 0, 0, {0, 0}, 0, 0};
inline constexpr Style::FontStyle navBarHeader{
    "GothamNarrow-Bold", 19, {255, 255, 255}, 1, 0, {0, 0, 0}, 0, 1, 51, {0, 0}, 0, 0};
inline constexpr Style::FontStyle navBarButton{
    "GothamNarrow-Medium", 13, {255, 255, 255}, 1, 0, {0, 0, 0}, 0, 1, 51, {0, 0}, 0, 0};
inline constexpr Style::FontStyle chatBadge{
    "GothamNarrow-Bold", 12, {255, 255, 255}, 1, 0, {0, 0, 0}, 0, -1, 51, {0, 0}, 0, 0};
// This record and the next two differ only in size: 28, 19 and 14, so that more digits get smaller
// type.
inline constexpr Style::FontStyle gameboardInfoStreak2Digit{
    "FSPimlico-Black", 28, {255, 255, 255}, 1, 0, {0, 0, 0}, 0, 1, 67, {0, 0}, 0, 0};
inline constexpr Style::FontStyle gameboardInfoStreak3Digit{
    "FSPimlico-Black", 19, {255, 255, 255}, 1, 0, {0, 0, 0}, 0, 1, 67, {0, 0}, 0, 0};
inline constexpr Style::FontStyle gameboardInfoStreak4Digit{
    "FSPimlico-Black", 14, {255, 255, 255}, 1, 0, {0, 0, 0}, 0, 1, 67, {0, 0}, 0, 0};
// After the text style come the frame name, 0 for an icon left of the text, 1 for vertically
// centred and a spacing of 4. The star record below differs only in its frame.
inline constexpr Style::IconStyle BalanceCoinIcon{
    {"GothamNarrow-Bold", 13, {255, 255, 255}, 1, 0, {0, 0, 0}, 0, 1, 51, {0, 0}, 0, 0},
    "UIAtlas/NavInfoBarIcon-Coin.png",
    0,
    1,
    4};
inline constexpr Style::IconStyle BalanceStarIcon{
    {"GothamNarrow-Bold", 13, {255, 255, 255}, 1, 0, {0, 0, 0}, 0, 1, 51, {0, 0}, 0, 0},
    "UIAtlas/NavInfoBarIcon-Star.png",
    0,
    1,
    4};
// Opacity runs to 255 and not to 1, so 127.5 is one half, as 51 is a fifth and 63.75 a quarter.
inline constexpr Style::FontStyle wordSelectHeaderText{
    "FSPimlico-Black", 24, {188, 147, 3}, 1, 0, {255, 255, 255}, 0, -1, 127.5, {0, 0}, 0, 0};
inline constexpr Style::FontStyle gameResultsSubtitle{
    "GothamRounded-Bold", 13, {255, 242, 95}, 1, 1, {0, 0, 0}, 0, 0, 63.75, {0, 0}, 0, 0};
// Equal to gameResultsSubtitle but for the grey text colour, so a change of font or size belongs
// in both.
inline constexpr Style::FontStyle gameResultsLossSubtitle{
    "GothamRounded-Bold", 13, {164, 164, 164}, 1, 1, {0, 0, 0}, 0, 0, 63.75, {0, 0}, 0, 0};
inline constexpr Style::FontStyle gameResultsTitle{
    "FSPimlico-BlackItalic", 45, {255, 255, 255}, 1, 1, {0, 0, 0}, 0, -2, 63.75, {0, 0}, 0, 0};
inline constexpr Style::FontStyle gameResultsNameLabel{
    "FSPimlico-Bold", 13, {255, 255, 255}, 1, 1, {0, 0, 0}, 0, 1, 63.75, {0, 0}, 0, 0};
inline constexpr Style::FontStyle gameResultsButtonLabel{
    "FSPimlico-BlackItalic", 23, {255, 255, 255}, 1, 0, {0, 0, 0}, 0, 1, 63.75, {0, 0}, 0, 0};
inline constexpr Style::FontStyle gameResultsCoinValueLabel{
    "GothamNarrow-Bold", 16, {255, 255, 255}, 1, 1, {0, 0, 0}, 0, 0, 255, {0, 0}, 0, 0};
inline constexpr Style::FontStyle gameResultsStreakLabel{
    "FSPimlico-Black", 75, {255, 255, 255}, 1, 1, {0, 0, 0}, 0, 2, 63.75, {0, 0}, 0, 0};
inline constexpr Style::FontStyle gameResultsChatLabel{
    "GothamNarrow-Medium", 18, {166, 166, 166}, 1, 0, {0, 0, 0}, 0, 2, 0, {0, 0}, 0, 0};
// Here the text is aligned left and the icon stands to its right, with a spacing of 2.
inline constexpr Style::IconStyle gameResultsCoinIcon{
    {"FSPimlico-Black", 41, {255, 255, 255}, 0, 1, {0, 0, 0}, 0, -1, 89.25, {0, 0}, 0, 0},
    "UIAtlas/ResultsIcon-Coin.png",
    1,
    1,
    2};
inline constexpr Style::IconStyle gameResultsStarIcon{
    {"FSPimlico-Black", 41, {255, 255, 255}, 0, 1, {0, 0, 0}, 0, -1, 89.25, {0, 0}, 0, 0},
    "UIAtlas/ResultsIcon-Star.png",
    1,
    1,
    2};

}  // namespace StyleSheet

// The node name of the corner and side pieces of a popup or shop row, by which a row's highlight is
// set and reset on them.
inline constexpr const char* menuItemSpritePiece = "edgePiece";
