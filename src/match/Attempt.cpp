/*
 * Swaps the two icons; calling it again changes nothing.
 */
#include "match/Attempt.h"

void Attempt::ChangeIcon() {
  if (enabledIcon) enabledIcon->SetActive(false);
  if (disabledIcon) disabledIcon->SetActive(true);
}
