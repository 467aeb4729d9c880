#pragma once

class Scene;

// Scene 1: the main menu and the battlefield together, built from the current GameData: the
// board with its cells and cards, the match interface, the menu, the level environments and
// skies, the enemy formations of every level design and the match controller wired to all.
void BuildGameScene(Scene& scene);
