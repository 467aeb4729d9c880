#include "army/AttackingState.h"

// Kept for the scene's animation events and controls that name them; they change nothing.
void AttackingState::SetTarget(GameObject*) {}
void AttackingState::CheckTarget(GameObject*) {}
