#pragma once
#include "platform/core/Component.h"

// Marks the flag props of a level; it has no behaviour of its own.
class FlagController : public Component {};
