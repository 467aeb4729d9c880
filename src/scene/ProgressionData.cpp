#include "scene/ProgressionData.h"

#include "scene/DataReader.h"

namespace {

ProgressionData::Effect ReadEffect(const DataReader& r) {
  const std::string name = r.String();
  if (name == "damage") return ProgressionData::Effect::Damage;
  if (name == "health") return ProgressionData::Effect::Health;
  if (name == "coins") return ProgressionData::Effect::Coins;
  r.Fail("unknown effect \"" + name + "\" (damage, health or coins)");
}

}  // namespace

ProgressionData ProgressionData::Read(const std::string& file, int cardTypes) {
  const nlohmann::json j = DataReader::ParseFile(file);
  DataReader r(file, j);
  r.Keys({"upgrades", "powerupCards", "skills"});
  ProgressionData p;

  DataReader up = r["upgrades"];
  up.Keys({"firstPrices"});
  DataReader prices = up["firstPrices"];
  // One per card type: a missing price would make a type free to upgrade.
  const size_t n = prices.Size(static_cast<size_t>(cardTypes), static_cast<size_t>(cardTypes));
  for (size_t i = 0; i < n; ++i) p.firstPrices.push_back(prices.At(i).Int(1, 1000000));

  DataReader cards = r["powerupCards"];
  const size_t c = cards.Size(0, 8);
  for (size_t i = 0; i < c; ++i) {
    DataReader x = cards.At(i);
    x.Keys({"name", "cardType", "fromLevel", "icon", "color"});
    PowerupCard card;
    card.name = x["name"].String();
    card.cardType = x["cardType"].Int(1, cardTypes);
    card.fromLevel = x["fromLevel"].Int(1, 1000);
    card.icon = x["icon"].String();
    card.color = x["color"].ColorValue();
    p.powerupCards.push_back(card);
  }

  DataReader skills = r["skills"];
  skills.Keys({"bonuses", "prices"});
  DataReader bonuses = skills["bonuses"];
  // The titles repeat in order along the tree, so at most one name per skill.
  const size_t b = bonuses.Size(1, kSkillCount);
  for (size_t i = 0; i < b; ++i) {
    DataReader x = bonuses.At(i);
    x.Keys({"title", "effect"});
    SkillBonus bonus;
    bonus.title = x["title"].String();
    if (bonus.title.empty()) x["title"].Fail("a bonus needs a name");
    bonus.effect = ReadEffect(x["effect"]);
    p.skillBonuses.push_back(bonus);
  }
  DataReader sp = skills["prices"];
  const size_t s = sp.Size(kSkillCount, kSkillCount);
  for (size_t i = 0; i < s; ++i) {
    const int price = sp.At(i).Int(1, 1000000);
    // The tree is bought in order; a later skill never costs less than the one before it.
    if (!p.skillPrices.empty() && price < p.skillPrices.back())
      sp.At(i).Fail("a skill must not cost less than the skill before it");
    p.skillPrices.push_back(price);
  }
  return p;
}
