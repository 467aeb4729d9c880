#pragma once
#include <string>
#include <vector>

#include "meta/SkillEffect.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class MenuController;
class Text;

// Writes the skill tree's titles: the bonus names repeat in order along the tree, and every
// full pass through them adds 5 to the percentage ("Damage +5%", ..., "Damage +10%", ...). It
// also says what the bought skills are worth: a title promises exactly the bonus it names, so
// the best bought skill of each name is the bonus the match applies.
class SkillPanel : public Component {
 public:
  std::vector<Ref<Text>> skillTitles;  // per skill, in tree order
  std::vector<std::string> titles;     // the bonus names
  std::vector<SkillEffect> effects;    // what each bonus name does, parallel to `titles`
  // The bonuses in force, over the tree, kept current as skills are bought.
  Ref<Text> summaryText;
  Ref<MenuController> menuController;

  static constexpr int kPercentStep = 5;

  void Start() override;
  void Update() override;
  void SetTexts();

  // The title of skill index k (from 0) among `titleCount` names, and its percentage.
  static int PercentOf(int k, int titleCount);
  std::string TitleOf(int k) const;
  // The bonus of one effect, as a fraction (0.15 for +15%), with skills 1 to skillLevel - 1
  // bought.
  float Bonus(SkillEffect effect, int skillLevel) const;
  std::string Summary(int skillLevel) const;

 private:
  int shownLevel_ = -1;
};
