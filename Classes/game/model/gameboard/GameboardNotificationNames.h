/*
 * Holds the strings under which gameboard events pass through the cocos2d notification center. The
 * center matches observers by the text of a name, not its address, so a string changed here moves
 * posters and observers together, while a literal typed elsewhere would stop matching without any
 * error. AbstractGameboardController registers for nine of these names and itself posts
 * ReturnFromShop and LocaleChange. A post runs its observers before it returns, so data handed
 * over with a name need only live that long.
 */
#pragma once

// Every name of the board's notification vocabulary, so that a poster and its observers cannot drift
// apart by a typo. Most carry no object; "SubmitGuess" and "ModelStateChange" carry a value in place
// of one (see GameboardNotificationObjects.h), a few a GameboardNotification.
namespace GameboardNotificationNames {

// Observed names.
inline constexpr const char* TapToStart = "GameboardNotification_TapToStart";
// Clears only the ordinary pause flag in the base controller; the trash pause has its own flag and
// needs UnpauseForTrash.
inline constexpr const char* Unpause = "GameboardNotification_Unpause";
inline constexpr const char* SelectWord = "GameboardNotification_SelectWord";
inline constexpr const char* SubmitDrawingTest = "GameboardNotification_SubmitDrawingTest";
inline constexpr const char* SendDrawingCancel = "GameboardNotification_SendDrawingCancel";
inline constexpr const char* PenUp = "GameboardNotification_PenUp";
inline constexpr const char* PauseForTrash = "GameboardNotification_PauseForTrash";
inline constexpr const char* UnpauseForTrash = "GameboardNotification_UnpauseForTrash";
inline constexpr const char* ShowInfo = "GameboardNotification_ShowInfo";
inline constexpr const char* SaveDrawingForShareSaveSuccess =
    "GameboardNotification_SaveDrawingForShareSaveSuccess";
// In the base controller this shortens the wait before the results screen from 3 seconds to 1, so
// it only has an effect when posted before the win or loss is reported.
inline constexpr const char* DrawingPlaybackDone = "GameboardNotification_DrawingPlaybackDone";
inline constexpr const char* DoneAnimation = "GameboardNotification_DoneAnimation";
inline constexpr const char* TurnTransitionComplete = "GameboardNotification_TurnTransitionComplete";
// The object slot holds a bare character pointer, so an observer must go through readGuess and
// must not retain it.
inline constexpr const char* SubmitGuess = "GameboardNotification_SubmitGuess";
inline constexpr const char* Pass = "GameboardNotification_Pass";
inline constexpr const char* ConsumeCurrency = "GameboardNotification_ConsumeCurrency";
inline constexpr const char* TilePressed = "GameboardNotification_TilePressed";
inline constexpr const char* RecallButtonEnable = "GameboardNotification_RecallButtonEnable";
inline constexpr const char* RecallButtonDisable = "GameboardNotification_RecallButtonDisable";
inline constexpr const char* SocialShareClicked = "GameboardNotification_SocialShareClicked";
inline constexpr const char* PlayedCompleteDrawing = "GameboardNotification_PlayedCompleteDrawing";
inline constexpr const char* ReplayDrawing = "GameboardNotification_ReplayDrawing";
inline constexpr const char* ShowGiveUpPopup = "GameboardNotification_ShowGiveUpPopup";
inline constexpr const char* ShowGuessLaterPopup = "GameboardNotification_ShowGuessLaterPopup";
inline constexpr const char* GuessLater = "GameboardNotification_GuessLater";
inline constexpr const char* ChallengeCompleted = "GameboardNotification_ChallengeCompleted";
inline constexpr const char* ChallengeDrawingDownloaded = "GameboardNotification_ChallengeDrawingDownloaded";
// Carries a GameboardNotification with the chosen locale in text4; the text stays empty when the
// host's answer does not parse.
inline constexpr const char* LocaleChange = "GameboardNotification_LocaleChange";
inline constexpr const char* ShowChat = "GameboardNotification_ShowChat";

// Posted without an observer that acts on them.
inline constexpr const char* ModelStateChange = "GameboardNotification_ModelStateChange";
inline constexpr const char* DrawingHistoryChange = "GameboardNotification_DrawingHistoryChange";
inline constexpr const char* DrawingInteractivityToggle = "GameboardNotification_DrawingInteractivityToggle";
inline constexpr const char* PenDown = "GameboardNotification_PenDown";
inline constexpr const char* BlockerClicked = "GameboardNotification_BlockerClicked";
inline constexpr const char* HideDrawingTitleShareMessageText =
    "GameboardNotification_HideDrawingTitleShareMessageText";

// The board controllers' own names.
inline constexpr const char* BackButton = "GameboardNotification_BackButton";
inline constexpr const char* Pause = "GameboardNotification_Pause";
// Reaches onBackToApp in the base controller, which may ask for confirmation before it leaves.
inline constexpr const char* QuitGame = "GameboardNotification_QuitGame";
inline constexpr const char* ReturnFromShop = "GameboardNotification_ReturnFromShop";

// The drawing overlay closes the size columns on it.
inline constexpr const char* HideSizePanel = "GameUINotification_HideSizePanel";

}  // namespace GameboardNotificationNames
