#pragma once

class CardManager;
class GameManager;
class Scene;

// The sounds of the scene's single controllers and panels, and its music: the match's coins
// and call to battle, the board's merge and reroll, the catapult, the outcome panels and the
// warnings, the reward pictures reaching the wallet, and the two music loops with their
// controller. Built once the rest of the scene stands, since it only adds to what is there.
namespace SoundBuilder {
void Build(Scene& scene, GameManager& gm, CardManager& cm);
}
