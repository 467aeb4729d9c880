#pragma once

class Scene;

// Scene 0: a loading card and the loader that opens the game scene.
void BuildBootScene(Scene& scene);
