#pragma once

// Where the horde's runs begin. The menu's button starts every run at wave 1; a developer may
// have the game start them further on instead (legion --autoplay --horde --horde-wave N), to
// look at a big wave and check it without playing the ones before it. A run started so is a
// check, not the player's: it stores no best wave and pays no gems (GameManager::hordeCheck).
namespace HordeStart {

// 0: the player's runs, from wave 1. Otherwise every horde run of the process starts at `wave`.
void SetCheckWave(int wave);
int CheckWave();

}  // namespace HordeStart
