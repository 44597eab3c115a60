/*
 * Starts an event with its kind, not yet stopped and without a target.
 */
#include "base/Event.h"

NS_CC_BEGIN

Event::Event(Type type) : _type(type) {}

NS_CC_END
