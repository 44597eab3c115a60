#pragma once

#include <string>
#include <vector>

// Writes the weekly challenge of local play into a folder: the timed mode's weekly and bonus drawings,
// each a scribble of a bundled word recorded with the game's drawing recorder in a file of its own (the
// word, its difficulty and value in the track's word block; the format has no place for a word id), and
// "challenge.json", which names them with their keys, artist and rewards, the milestones and the ad
// rules, in the shape the loopback server loads.
class ChallengeGenerator {
public:
    static constexpr int kWeeklyDrawings = 6;
    static constexpr int kBonusDrawings = 2;
    // The drawings' artist: a player id no account of the local server reaches.
    static constexpr long long kArtistId = 900001;
    static constexpr const char* kArtistName = "artist";

    struct Drawing {
        std::string key;
        // The track's file name in the folder.
        std::string track;
        int wordId = 0;
        int difficulty = 1;
        std::string word;
        int reward = 0;
    };

    // The drawings written, weekly ones first; the same every time.
    static std::vector<Drawing> Drawings();
    // False, with the reason in error, when a file cannot be written.
    static bool Write(const std::string& folder, std::string& error);

private:
    static std::vector<char> Record(const Drawing& drawing);
    static std::string Document(const std::vector<Drawing>& drawings);
};
