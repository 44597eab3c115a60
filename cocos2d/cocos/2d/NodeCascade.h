#pragma once

#include "2d/Node.h"

NS_CC_BEGIN

// Gives a child just added to the node the node's cascaded colour and opacity. The node itself, and
// all its children, are refreshed from its parent first when what it shows no longer follows it.
void cascadeToNewChild(Node* node, Node* child);

NS_CC_END
