/*
 * Turns the running game's state into short strings, numbers and flags that can be compared as
 * text. The readers go straight to the game's shared objects and keep no state of their own, so an
 * answer holds only for the frame in which it was asked. Canvas and Replayed share one summary of
 * a drawing area, which lets a live canvas be compared with a replay by string equality. Replayed
 * and Spell also drive the game, moving time on and touching the screen only through the callbacks
 * they are given.
 */
#include "BoardProbe.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <sstream>

#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "CurrencyManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "Spinner.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/GameView.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/canvas/GLAndroidSurface.h"
#include "game/view/canvas/ReplayedCommands.h"
#include "game/view/screens/gameboard/LetterTile.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"
#include "platform/Image.h"

namespace gametest {
namespace {

// The guessing board's canvas scaling mode: a replayed drawing keeps its proportions.
constexpr int kGuessingBoardScaling = 1;

// The replay questions below use this pointer without a check, so they need the board model to
// exist; RecordedTrack and Word answer empty without it.
GameboardModel* Board() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

DrawingArea* SharedArea() {
    return GameView::sharedView()->drawingArea;
}

// An empty image stands for a missing area, surface or read-back, so no failure is reported here.
cctest::RgbaImage Pixels(DrawingArea* area) {
    cctest::RgbaImage out;
    if (area == nullptr || area->getSurfaceNode() == nullptr) return out;
    cocos2d::Image* image = area->getSurfaceNode()->getCanvas()->newImage(true);
    if (image == nullptr) return out;
    out.width = image->getWidth();
    out.height = image->getHeight();
    // Four bytes a pixel. Widening the width first keeps the product out of int arithmetic.
    out.pixels.assign(image->getData(), image->getData() + static_cast<size_t>(out.width) * out.height * 4);
    // newImage hands over a reference, released only once the bytes are copied.
    image->release();
    return out;
}

// Needs a non-null area, since its sizes are read even when Pixels comes back empty. Byte order
// and alpha count in the hash, but alpha doesn't count as ink: 255,255,254,255 is inked, while
// 255,255,255,0 is not.
std::string Told(DrawingArea* area) {
    const cctest::RgbaImage image = Pixels(area);
    uint64_t hash = 1469598103934665603ULL;
    int inked = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        hash = (hash ^ image.pixels[i]) * 1099511628211ULL;
        if (i % 4 == 0 &&
            (image.pixels[i] != 255 || image.pixels[i + 1] != 255 || image.pixels[i + 2] != 255))
            ++inked;
    }
    const cocos2d::Size size = area->GetDrawingArea();
    const cocos2d::Size visible = area->GetDrawingVisibleArea();
    std::ostringstream out;
    out << size.width << " " << size.height << " " << visible.width << " " << visible.height << " "
        << std::hex << hash << std::dec << " " << inked;
    return out.str();
}

// std::tolower is undefined for negative values other than EOF, hence the cast through unsigned
// char.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string BoardProbe::Hex(const std::vector<char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xA7 would be negative and index before the table;
        // as unsigned it gives digits 10 and 7, "a7".
        const auto b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::vector<char> BoardProbe::Unhex(const std::string& text) {
    std::vector<char> out;
    // Comparing i + 1 avoids unsigned wraparound on empty text and drops an odd last digit: "0a1"
    // gives the single byte 10. A pair that doesn't start as a number makes std::stoi throw.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::vector<char> BoardProbe::RecordedTrack() {
    GameboardModel* board = Board();
    if (board == nullptr || board->getDrawingRecorder() == nullptr) return {};
    return board->getDrawingRecorder()->getDrawingForSubmit();
}

std::string BoardProbe::Word() {
    GameboardModel* board = Board();
    return board ? board->getWord() : std::string();
}

std::string BoardProbe::Canvas() {
    DrawingArea* area = SharedArea();
    if (area == nullptr) return "none";
    return Told(area);
}

std::string BoardProbe::Replayed(const std::vector<char>& track, const cocos2d::Size& size,
                                 const cocos2d::Size& visible, const Frame& frame) {
    DrawingArea* area = DrawingArea::drawingAreaWithSize(size);
    // This reference is not given back here, so the area outlives the call.
    area->retain();
    cocos2d::Director::getInstance()->getRunningScene()->addChild(area);
    area->reset();
    area->resizeDrawingVisibleArea(visible);
    // Fitted as the guessing board fits an opponent's drawing: one scale for both sides.
    area->resizeDrawingArea(size, kGuessingBoardScaling);
    frame();
    DrawingParser parser;
    parser.setData(track);
    cocos2d::Size remote;
    // The guard bounds the replay at 20000 steps of 4/60 s, about 1333 s of track time; a track
    // still playing then is told as it stands.
    for (int guard = 0; parser.getIsPlaying() && guard < 20000; ++guard) {
        // A fresh list for each step, so commands from an earlier step can't be fed twice.
        DrawingParser::Commands commands;
        parser.step(4.0f / 60, commands, false);
        // As a hurried replay: a trash command clears without its animation.
        feedReplayedCommands(area, commands, true, remote);
        frame();
    }
    // The canvas may still be working through its last commands, so it gets 60 more frames before
    // its pixels are read.
    for (int i = 0; i < 60; ++i) frame();
    return Told(area);
}

// Not the opposite of ReplayRunning: both are false while there is no guessing controller or
// parser, so a wait for the end can't pass before the replay exists.
bool BoardProbe::ReplayDone() {
    auto* guessing = dynamic_cast<GameboardGuessingController*>(Board()->getCurrentController());
    if (guessing == nullptr || guessing->getDrawingParser() == nullptr) return false;
    return !guessing->getDrawingParser()->getIsPlaying();
}

bool BoardProbe::ReplayRunning() {
    auto* guessing = dynamic_cast<GameboardGuessingController*>(Board()->getCurrentController());
    return guessing != nullptr && guessing->getDrawingParser() != nullptr &&
           guessing->getDrawingParser()->getIsPlaying();
}

// On false, the letters before the missing one have already been tapped and stay so. An empty word
// succeeds without a tap.
bool BoardProbe::Spell(const std::string& word, const WindowPoint& toWindow, const Tap& tap,
                       const Frame& frame) {
    auto* screen =
        dynamic_cast<GameboardGuessingScreen*>(NavigationController::sharedController()->getCurrentNode());
    if (screen == nullptr || screen->getTileRack() == nullptr) return false;
    TileRackV2* rack = screen->getTileRack();
    for (char letter : word) {
        const std::string wanted = Lower(std::string(1, letter));
        const std::vector<LetterTile*>& tiles = rack->getTiles();
        int found = -1;
        // The first getLetterCount() entries are passed over: with a count of 4 and 12 tiles, only
        // indexes 4 to 11 are searched. The search starts afresh for each letter, so the second
        // "o" of "book" is looked up in the rack as the earlier taps left it.
        for (size_t i = static_cast<size_t>(rack->getLetterCount()); i < tiles.size() && found < 0; ++i) {
            if (tiles[i] && tiles[i]->isVisible() && Lower(tiles[i]->getLetter()) == wanted)
                found = static_cast<int>(i);
        }
        if (found < 0) return false;
        // The rack takes a touch by the place nearest to it, not by the tile drawn there.
        auto* place = cocos2d::Node::create();
        rack->addChild(place);
        place->setPosition(rack->getPositions()[static_cast<size_t>(found)] +
                           cocos2d::Vec2(0, rack->getVerticalOffset()));
        // Converted while the marker still hangs on the rack, whose transform it needs; removal
        // may destroy the marker, so only the point is kept.
        const cocos2d::Vec2 at = toWindow(place);
        place->removeFromParent();
        tap(at);
        // Gives the rack time to act on this tap before the next letter is searched for.
        for (int i = 0; i < 20; ++i) frame();
    }
    return true;
}

// A listed game without data is still told, as "id none", so a gap between list and records shows.
// No games give an empty string, and n games give n - 1 separators.
std::string BoardProbe::Games() {
    std::string out;
    for (GameListState::Entry* entry : GameListManager::GetInstance()->GetActiveGames()) {
        GameData* game = GameDataManager::GetInstance()->GetGameData(entry->id);
        if (!out.empty()) out += ";";
        out += entry->id + " " + (game ? game->ToJson() : std::string("none"));
    }
    return out;
}

std::string BoardProbe::RandomGames() {
    std::string out;
    VirusGameManager* viral = VirusGameManager::GetInstance();
    for (const GameListState::Entry& entry : viral->GetActiveGames()) {
        const VGameData* game = viral->GetVGameData(entry.id);
        if (!out.empty()) out += ";";
        out += entry.id + " " + (game ? game->ToJson() : std::string("none"));
    }
    return out;
}

int BoardProbe::Coins() {
    return CurrencyManager::GetInstance()->getCoinCount();
}

bool BoardProbe::ErrorShown() {
    return ErrorPopup::IsShowing() || ErrorPopup::PendingCount() > 0;
}

// An overlay left on another scene, or one visible with its lap action stopped, counts as not
// shown.
bool BoardProbe::SpinnerShown() {
    Spinner* spinner = Spinner::GetInstance();
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene == nullptr || spinner->getParent() != scene || !spinner->isVisible()) return false;
    return spinner->getPencilSprite()->getActionByTag(Spinner::kPencilLapTag) != nullptr;
}

// An empty blob still gives its revision and a space, such as "3 ", which keeps it distinct from
// "none".
std::string BoardProbe::Cached(const std::string& key) {
    ServerBlob blob(key.c_str(), "");
    if (!ServerBlobCache::GetInstance()->LoadBlob(&blob)) return "none";
    const std::vector<unsigned char>& data = blob.GetData();
    return std::to_string(blob.GetRevision()) + " " + Hex(std::vector<char>(data.begin(), data.end()));
}

}  // namespace gametest
