#pragma once

#include <span>

// A phone's buzz for the moments a player should feel as well as hear. The browser build
// asks the device (navigator.vibrate, where the browser has it); elsewhere nothing moves.
// Buzzes go with the game's sound-effects switch (SetOn), off while the effects are off.
namespace Haptics {
enum class Moment { Launch, BaseHit, Win, Loss };

// The moment's buzz: on, off, on... in milliseconds.
std::span<const int> Pattern(Moment moment);
// Buzzes for the moment when switched on; true when it asked for the buzz.
bool Buzz(Moment moment);
void SetOn(bool on);
// How many buzzes of the moment were asked for since the program started.
int Count(Moment moment);
}  // namespace Haptics
