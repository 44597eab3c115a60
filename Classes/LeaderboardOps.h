#pragma once

#include <string>
#include <vector>

#include "YondelServerOp.h"

// The timed mode's leaderboard calls on the main service. Board and milestone ids are percent-escaped.
// Each operation keeps its own copies of its arguments and builds its URL into its own text, so the
// timed mode's worker threads may start them while the main thread starts others.

class UpdateChallengeLeaderBoardOp : public YondelServerOp {
public:
    UpdateChallengeLeaderBoardOp(const char* wcId, const char* mcId, const char* allTimeId, unsigned wcs,
                                 unsigned mcd, unsigned ad, const char* gcId, unsigned gcs, bool timerEnabled,
                                 IRequestCallBack* callback, const void* context);
    int Execute() override;

    std::string wcId;
    std::string mcId;
    std::string allTimeId;
    unsigned wcs;
    unsigned mcd;
    unsigned ad;
    std::string gcId;
    unsigned gcs;
    bool timerEnabled;
};

// The mode and flag are not sent; the requester reads them back to know what the rows are for.
class GetChallengeLeaderBoardOp : public YondelServerOp {
public:
    GetChallengeLeaderBoardOp(const char* lbId, std::vector<unsigned char> body, YondelServer::LeaderboardMode mode,
                              bool flag, IRequestCallBack* callback, const void* context);
    int Execute() override;

    std::string lbId;
    YondelServer::LeaderboardMode mode;
    bool flag;

private:
    std::vector<unsigned char> _body;
};

class GetChallengePlayerCountOp : public YondelServerOp {
public:
    GetChallengePlayerCountOp(const char* lbId, IRequestCallBack* callback, const void* context);
    int Execute() override;

    std::string lbId;
};

class GrantChallengeMilestoneRewardOp : public YondelServerOp {
public:
    GrantChallengeMilestoneRewardOp(const char* msId, const std::vector<unsigned char>& body,
                                    IRequestCallBack* callback, const void* context);
    int Execute() override;

    std::string msId;
    std::vector<unsigned char> body;
};
