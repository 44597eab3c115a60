#pragma once

#include <string>
#include <vector>

// Word-list and drawing-tool services of the host application. The base class is the one in use:
// it points at the downloaded word lists, reports fixed category counts and an empty tool
// configuration, and ignores the bookkeeping calls.
class KDBridgeGameToApp {
public:
    // The current bridge, made on first use.
    static KDBridgeGameToApp* getBridge();

    virtual ~KDBridgeGameToApp() = default;

    virtual std::string getWordListPath(const char* name);
    virtual std::vector<int> getWordExclusionList(const std::string& list);
    virtual void setWordSeen(int wordId);
    virtual void setWordDrawn(int wordId);
    virtual void setWordGuessed(int wordId, bool correct);
    virtual void setCategoryUsed(int categoryId);
    virtual void setCategoryShown(int categoryId);
    virtual std::string getCategoryUsedCount();
    virtual std::string getCategoryShownCount();
    virtual std::string getDailyGuessData();
    virtual std::string getDailyDrawData();
    virtual std::string getQueuedGuessData();
    virtual std::string getGuessChallengeData();
    virtual void completeDailyDraw();
    virtual void completeDailyGuess(bool correct);
    virtual void completeQueuedGuess(bool correct);
    virtual void completeGuessChallenge(long score);
    virtual std::string getPromotedInkPack(int index);
    virtual std::string getInksForPack(const std::string& pack);
    virtual std::string getToolConfiguration();
};
