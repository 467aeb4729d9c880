/*
 * Loads the scene at firstLevelSceneIndex as soon as it wakes.
 */
#include "match/LevelLoader.h"

#include "platform/core/Engine.h"

void LevelLoader::Awake() {
  sceneIndex = firstLevelSceneIndex;
  SceneManager::LoadScene(sceneIndex);
}
