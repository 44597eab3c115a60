/*
 * Picks words from the bundled list, turns each into a drawing with a key, file name and reward,
 * and records a pseudo-random scribble for it. Write drives the work: it takes the list from
 * Drawings, passes each entry to Record, saves the track bytes, and ends with the JSON from
 * Document. The order of the list carries meaning, since weekly and bonus drawings are told apart
 * by position alone. The helpers above the class methods filter words, feed commands to the
 * recorder and write files.
 */
#include "ChallengeGenerator.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <fstream>
#include <random>

#include "WordListData.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/model/gameboard/processing/DrawingTrackFormat.h"
#include "game/view/drawingtools/DrawingToolSize.h"

namespace {

constexpr float kGenCanvasWidth = 320;
constexpr float kGenCanvasHeight = 346;
constexpr int kGenStrokes = 4;
constexpr int kGenMovesPerStroke = 16;
constexpr float kGenSecondsPerMove = 0.05f;
// Words the tile rack takes whole: 3 to 7 plain letters. Every kGenWordStride-th such word, so that the
// week is not all from the first category.
constexpr size_t kGenMinLetters = 3;
constexpr size_t kGenMaxLetters = 7;
constexpr size_t kGenWordStride = 7;
// Milestones after the 3rd and 6th weekly drawings; an interstitial every 2 drawings from the 2nd to the 6th.
constexpr int kGenMilestones[] = {3, 6};
constexpr int kGenMilestoneBombs = 2;

// Words with capitals, blanks, hyphens or accented letters fail the a to z test, and the length
// limits are both inclusive.
bool GenPlainWord(const char* word) {
    const std::string text = word;
    if (text.size() < kGenMinLetters || text.size() > kGenMaxLetters) return false;
    for (const char c : text) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

void GenCommand(DrawingRecorder& recorder, DrawingCommand& command) {
    recorder.recordCommand(&command);
}

void GenPoint(DrawingRecorder& recorder, uint32_t type, float x, float y) {
    DrawingCommand command(type);
    command.x = x;
    command.y = y;
    GenCommand(recorder, command);
}

bool GenWriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, which shows here. Flushing first
    // pushes buffered bytes out, so an error at that point is also reported instead of being lost
    // in the destructor.
    return static_cast<bool>(file.flush());
}

}  // namespace

std::vector<ChallengeGenerator::Drawing> ChallengeGenerator::Drawings() {
    std::vector<Drawing> drawings;
    size_t suitable = 0;
    for (const wordlist::Word& word : wordlist::Words()) {
        if (drawings.size() == kWeeklyDrawings + kBonusDrawings) break;
        // The order of the two tests matters: suitable counts plain words only, because the
        // increment is skipped for the others. Plain words 0, 7, 14 and so on are taken, so eight
        // drawings need at least 50 plain words in the list. With fewer, the result is shorter and
        // Write refuses it.
        if (!GenPlainWord(word.word) || suitable++ % kGenWordStride != 0) continue;
        // Numbered from 1 by what is already in the list: 1 to 6 are weekly, 7 and 8 are bonus
        // drawings.
        const int n = static_cast<int>(drawings.size()) + 1;
        const bool bonus = n > kWeeklyDrawings;
        Drawing drawing;
        // Bonus drawings count from 1 again, so number 7 becomes "900001:drawing_bonus1", and
        // number 1 is "900001:drawing_wc1".
        drawing.key =
            std::to_string(kArtistId) + (bonus ? ":drawing_bonus" + std::to_string(n - kWeeklyDrawings)
                                               : ":drawing_wc" + std::to_string(n));
        // The name is what follows the first underscore: "900001:drawing_wc1" gives "wc1.track".
        // Another underscore earlier in the key would change the file names.
        drawing.track = drawing.key.substr(drawing.key.find('_') + 1) + ".track";
        drawing.wordId = word.id;
        for (const char* c = word.word; *c != '\0'; ++c)
            drawing.word += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        drawing.difficulty = word.difficulty;
        // Rewards 1 to 9 coins: a weekly drawing pays its number, a bonus one its number and one more.
        drawing.reward = bonus ? n + 1 : n;
        drawings.push_back(std::move(drawing));
    }
    return drawings;
}

// A scribble of a few strokes, the same for the same word id.
std::vector<char> ChallengeGenerator::Record(const Drawing& drawing) {
    DrawingToolSize::ComputeMinMaxPenSize(static_cast<int>(kGenCanvasWidth));
    DrawingRecorder recorder;
    // The word block is recorded first, then the canvas size, and only then the strokes.
    recorder.startRecording();
    recorder.recordCurrWord(drawing.word);
    recorder.recordCurrValues(drawing.difficulty, 1);
    recorder.recordDrawingWord();
    DrawingCommand size(DrawingTrackFormat::DRAWING_SIZE);
    size.canvasWidth = kGenCanvasWidth;
    size.canvasHeight = kGenCanvasHeight;
    GenCommand(recorder, size);
    std::mt19937 random(static_cast<std::mt19937::result_type>(drawing.wordId));
    // Gives whole numbers from 0 to extent - 1, so x is at most 319 and y at most 345, inside the
    // canvas. The extent must be at least 1, as it becomes an integer divisor.
    const auto within = [&random](float extent) {
        return static_cast<float>(random() % static_cast<unsigned>(extent));
    };
    // A stroke is a colour, a pen down, 16 moves and a pen up. The calls to random share one
    // generator, so adding or removing a draw changes the rest of the scribble.
    for (int stroke = 0; stroke < kGenStrokes; ++stroke) {
        DrawingCommand colour(DrawingTrackFormat::PEN_COLOR);
        // Keeps the low 24 bits of the random number.
        colour.color = random() & 0xFFFFFFu;
        GenCommand(recorder, colour);
        GenPoint(recorder, DrawingTrackFormat::PEN_DOWN, within(kGenCanvasWidth), within(kGenCanvasHeight));
        for (int move = 0; move < kGenMovesPerStroke; ++move) {
            // Time is advanced before each move, so a stroke lasts 16 x 0.05 = 0.8 seconds and the
            // four together about 3.2. No time is added between strokes.
            recorder.update(kGenSecondsPerMove);
            GenPoint(recorder, DrawingCommand::PEN_MOVE, within(kGenCanvasWidth), within(kGenCanvasHeight));
        }
        GenPoint(recorder, DrawingTrackFormat::PEN_UP, 0, 0);
    }
    recorder.stopRecording();
    return recorder.getDrawingForSubmit();
}

std::string ChallengeGenerator::Document(const std::vector<Drawing>& drawings) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    // Two passes over the same list: the first writes entries 0 to 5, the second those from 6 to
    // the end.
    for (const bool bonus : {false, true}) {
        w.Key(bonus ? "bonusdrawings" : "drawings");
        w.StartArray();
        // The weekly pass runs to kWeeklyDrawings without looking at the list's size, so the
        // caller must pass at least six drawings. Write checks the count before it gets here.
        for (size_t i = bonus ? kWeeklyDrawings : 0; i < (bonus ? drawings.size() : size_t{kWeeklyDrawings});
             ++i) {
            w.StartObject();
            w.Key("key");
            w.String(drawings[i].key.c_str());
            w.Key("track");
            w.String(drawings[i].track.c_str());
            w.Key("reward");
            w.Int(drawings[i].reward);
            w.Key("username");
            w.String(kArtistName);
            w.Key("user_id");
            w.Int64(kArtistId);
            w.EndObject();
        }
        w.EndArray();
    }
    w.Key("milestones");
    w.StartArray();
    for (const int target : kGenMilestones) {
        w.StartObject();
        w.Key("drawing_comp");
        w.Int(target);
        w.Key("reward_id");
        w.Int(1);
        w.Key("quantity");
        w.Int(kGenMilestoneBombs);
        w.EndObject();
    }
    w.EndArray();
    w.Key("ads");
    w.StartArray();
    w.StartObject();
    w.Key("every");
    w.Int(2);
    w.Key("range");
    w.StartArray();
    w.Int(2);
    // The range's end follows kWeeklyDrawings, but kGenMilestones does not: a change to the weekly
    // count means changing the milestones by hand.
    w.Int(kWeeklyDrawings);
    w.EndArray();
    w.Key("type");
    w.Int(1);
    w.EndObject();
    w.EndArray();
    w.Key("min_turn_count");
    w.Int(0);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The folder must exist already, since opening a file does not create directories. The returns
// below use the comma operator: error is set, then false is returned.
bool ChallengeGenerator::Write(const std::string& folder, std::string& error) {
    const std::vector<Drawing> drawings = Drawings();
    if (drawings.size() != kWeeklyDrawings + kBonusDrawings) return (error = "too few bundled words"), false;
    for (const Drawing& drawing : drawings) {
        const std::vector<char> track = Record(drawing);
        if (!GenWriteFile(folder + "/" + drawing.track, std::string(track.begin(), track.end())))
            return (error = "cannot write " + folder + "/" + drawing.track), false;
    }
    // The document last: a run that failed part way leaves none, and the build step runs again.
    if (!GenWriteFile(folder + "/challenge.json", Document(drawings)))
        return (error = "cannot write " + folder + "/challenge.json"), false;
    return true;
}
