#pragma once

class Scene;

// The "progress could not be saved" notice: its own screen canvas above the menu and the
// match, so the player sees it wherever the failed flush happened.
void BuildSaveWarning(Scene& scene);
