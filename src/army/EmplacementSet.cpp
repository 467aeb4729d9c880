#include "army/EmplacementSet.h"

#include "match/GameManager.h"
#include "platform/core/Scene.h"

void EmplacementSet::Awake() {
  if (!gameManager) gameManager = scene().FindObjectOfType<GameManager>(true);
}

void EmplacementSet::Update() {
  if (!gameManager) return;
  // Past the last design the levels reuse earlier designs; the match controller has already
  // mapped the level to its design.
  const int design = gameManager->shadowLevel - 1;
  if (design == shownDesign) return;
  shownDesign = design;
  for (size_t i = 0; i < designs.size(); ++i)
    if (GameObject* g = designs[i].get()) g->SetActive(static_cast<int>(i) == design);
}
