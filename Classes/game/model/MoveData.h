#pragma once

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

class TRQJsonObject;

// One move of a host-described match: a drawing or a guess, with the addresses of its tracks.
class MoveData {
public:
    std::vector<std::string> attachmentUrls;
    std::string creator;
    int moveNum = 0;
    bool endsTurn = false;
    std::string type;
    std::string word;
    std::string timestamp;
    int wordId = 0;

    void processJsonObject(const boost::shared_ptr<TRQJsonObject>& object);
};
