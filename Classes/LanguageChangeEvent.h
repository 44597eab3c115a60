#pragma once

#include "EventManager.h"

// Fired when the player's selected language has changed.
class LanguageChangeEvent : public EventBase {};
