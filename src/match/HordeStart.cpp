/*
 * Holds one starting wave for the whole process; zero or negative input is stored as 0.
 */
#include "match/HordeStart.h"

namespace {
int checkWave = 0;
}  // namespace

void HordeStart::SetCheckWave(int wave) {
  checkWave = wave > 0 ? wave : 0;
}

int HordeStart::CheckWave() {
  return checkWave;
}
