#pragma once

class Scene;

// The stand-in boot scene until the game scene exists: a meadow with a row of
// toy soldiers, a looping effect, a campfire and a title over it all.
void BuildDemoScene(Scene& scene);
