/*
 * Stores the name by which the dispatcher finds a custom event's listeners.
 */
#include "base/EventCustom.h"

NS_CC_BEGIN

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName) {}

NS_CC_END
