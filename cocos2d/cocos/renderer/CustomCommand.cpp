/*
 * Stores a sort order and runs a callback; with an empty func, execute does nothing.
 */
#include "renderer/CustomCommand.h"

NS_CC_BEGIN

CustomCommand::CustomCommand() {
    _type = Type::CUSTOM_COMMAND;
}

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float globalOrder) {
    _globalOrder = globalOrder;
}

void CustomCommand::execute() {
    if (func) func();
}

NS_CC_END
