#include "WordChoiceLinks.h"

WordChoiceLinks& WordChoiceLinks::Get() {
    static WordChoiceLinks links;
    return links;
}
