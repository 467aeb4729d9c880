#pragma once

class GameObject;
class PlayerBase;
class Scene;

// The warning a player sees when the enemy marches on the base: a pulsing red banner and the
// base's health bar near the top of the screen, on a canvas of its own over the match's.
// Returns the panel, hidden; the siege shows it.
GameObject& BuildBaseAlarm(Scene& scene, PlayerBase& base);
