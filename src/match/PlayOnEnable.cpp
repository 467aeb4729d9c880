/*
 * Plays stateName on its own object's Animator at every enabling.
 */
#include "match/PlayOnEnable.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"

void PlayOnEnable::OnEnable() {
  if (auto* animator = GetComponent<Animator>()) animator->Play(stateName, 0);
}
