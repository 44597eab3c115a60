#pragma once

// The in-house JSON document model of the game module.
#include "Helpers/lkjson/Array.h"
#include "Helpers/lkjson/Boolean.h"
#include "Helpers/lkjson/JsonError.h"
#include "Helpers/lkjson/Null.h"
#include "Helpers/lkjson/Number.h"
#include "Helpers/lkjson/Object.h"
#include "Helpers/lkjson/Printer.h"
#include "Helpers/lkjson/Root.h"
#include "Helpers/lkjson/String.h"
#include "Helpers/lkjson/Value.h"
#include "Helpers/lkjson/Visitor.h"
