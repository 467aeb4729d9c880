#pragma once
#include <string>
#include <vector>

#include "platform/math/Color.h"

// What the menu sells between battles, read from data/progression.json: the first upgrade
// price of every card type, the power-up cards of the upgrade page, the skill tree's gem prices
// and its bonus names with what each one does in a match.
struct ProgressionData {
  struct PowerupCard {
    std::string name;
    int cardType = 0;   // the card type whose damage (and upgrade level) it uses
    int fromLevel = 1;  // the player level from which its card shows
    std::string icon;
    Color color;
  };
  enum class Effect { Damage, Health, Coins };
  struct SkillBonus {
    std::string title;
    Effect effect = Effect::Damage;
  };
  static constexpr int kSkillCount = 36;

  std::vector<int> firstPrices;  // per card type, index type - 1
  std::vector<PowerupCard> powerupCards;
  std::vector<SkillBonus> skillBonuses;
  std::vector<int> skillPrices;  // kSkillCount entries, in tree order

  // Reads and checks the file; `cardTypes` is the number of card types of cards.json. Throws
  // DataError naming the file, the place and the problem.
  static ProgressionData Read(const std::string& file, int cardTypes);
};
