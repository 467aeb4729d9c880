#pragma once
#include <string>

// Every value the game reads back from the progress store goes through here, each with the
// range the game can play: the store is a file on the player's disk, and a tampered or
// damaged one must neither crash the game nor hand out what no play could earn. A value out
// of range is played as the nearer end of its range and told once on stderr (PlayerPrefs).
//
// The bounds keep every sum the game makes with these values inside int: a win pays
// (level + 1) * 50 coins, an upgrade costs its first price + 25 * level, a card's damage grows
// by its step times (level - 1).
namespace StoredValues {
// Ten thousand levels is some 300 hours of play, far past the thirty designs the campaign
// cycles through; a win at the top level pays 500,050 coins.
constexpr int kHighestLevel = 10'000;
// Upgrades: a thousand steps. The data files allow first prices up to 1,000,000 and damage
// steps up to 100,000, so a price stays under 1,025,000 and a damage under 10^8.
constexpr int kHighestUpgradeLevel = 1'000;

// "currentLevel": 1 to kHighestLevel; `missing` when the key is absent.
int Level(int missing = 1);
// "upgradeLevels<type>": 0 to kHighestUpgradeLevel. The first run stores 1; a key that is
// missing (a card type added after the first run) reads 0, one step below the designer damage.
int UpgradeLevel(int type);
// "moneyCount" and "gemCount": never negative.
int Money(int missing = 0);
int Gems(int missing = 0);
// "skillLevel": the next skill to buy, 1 to lastSkill + 1 (every skill bought).
int SkillLevel(int lastSkill);
// "hordeBest": the most horde waves cleared in one run, 0 to kHighestHordeWave.
constexpr int kHighestHordeWave = 100'000;
int HordeBest();
// "lostCount": levels lost in a row, never negative.
int LostCount();
// The yes/no keys ("checkReward", "newCard", "upgradeTut", "MusicState", "SFXState"): 0 or 1.
int Flag(const std::string& key, int missing = 0);
}  // namespace StoredValues
