#include "game/model/MoveData.h"

#include "Helpers/TRQJsonArray.h"
#include "Helpers/TRQJsonObject.h"

namespace {

// Numbers of the host's text beyond what an int holds are taken as its nearest end, never as an
// undefined conversion.
int Truncated(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace

void MoveData::processJsonObject(const boost::shared_ptr<TRQJsonObject>& object) {
    attachmentUrls.clear();
    if (!object) return;
    endsTurn = object->getNumber("endsTurn") != 0;
    moveNum = Truncated(object->getNumber("moveNum"));
    creator = object->getString("creator");
    if (const auto urls = object->getArray("attachmentUrls")) {
        for (const auto& value : urls->getValues()) {
            if (const auto* text = boost::any_cast<std::string>(&value)) attachmentUrls.push_back(*text);
        }
    }
    const auto data = object->getObject("data");
    if (!data) return;
    type = data->getString("type");
    word = data->getString("word");
    wordId = Truncated(data->getNumber("wordId"));
    timestamp = data->getString("timestamp");
}
