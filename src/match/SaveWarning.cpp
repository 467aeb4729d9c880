/*
 * Polls the store's last error each frame and touches the panel only when its state differs.
 */
#include "match/SaveWarning.h"

#include "platform/core/GameObject.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/ProgressStore.h"

void SaveWarning::Update() {
  if (!panel) return;
  const bool failed = !PlayerPrefs::Store().LastError().empty();
  if (panel->activeSelf() != failed) panel->SetActive(failed);
}
