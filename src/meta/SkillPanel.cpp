/*
 * Turns a skill's position in the tree into a bonus name and percentage, and the menu's skill
 * level into the bonuses in force. Titles are written once at start, while the summary is polled
 * every frame and rewritten when the level differs from the one last shown.
 */
#include "meta/SkillPanel.h"

#include <algorithm>

#include "meta/MenuController.h"
#include "platform/ui/Text.h"

// Integer division counts the full passes: with 3 names, k = 7 gives 5 * (1 + 2) = 15.
int SkillPanel::PercentOf(int k, int titleCount) {
  return kPercentStep * (1 + k / std::max(titleCount, 1));
}

std::string SkillPanel::TitleOf(int k) const {
  if (titles.empty()) return {};
  const int t = static_cast<int>(titles.size());
  return titles[k % t] + " +" + std::to_string(PercentOf(k, t)) + "%";
}

void SkillPanel::Start() {
  SetTexts();
}

void SkillPanel::Update() {
  if (!menuController || !summaryText || menuController->skillLevel == shownLevel_) return;
  shownLevel_ = menuController->skillLevel;
  summaryText->SetText(Summary(shownLevel_));
}

std::string SkillPanel::Summary(int skillLevel) const {
  std::string out;
  for (size_t n = 0; n < titles.size() && n < effects.size(); ++n) {
    if (!out.empty()) out += "   ";
    out += titles[n] + " +" +
           std::to_string(static_cast<int>(Bonus(effects[n], skillLevel) * 100 + 0.5f)) + "%";
  }
  return out;
}

void SkillPanel::SetTexts() {
  for (size_t k = 0; k < skillTitles.size(); ++k)
    if (skillTitles[k]) skillTitles[k]->SetText(TitleOf(static_cast<int>(k)));
}

// Takes the largest bought percentage, not the sum. With 3 names and skillLevel 5, indices 0 to 3
// are bought, so the first name has 5 and 10 and yields 0.10. Level 1 yields 0.
float SkillPanel::Bonus(SkillEffect effect, int skillLevel) const {
  const int t = static_cast<int>(titles.size());
  int best = 0;
  for (int k = 0; k <= skillLevel - 2; ++k) {
    const size_t name = t > 0 ? static_cast<size_t>(k % t) : 0;
    if (name < effects.size() && effects[name] == effect) best = std::max(best, PercentOf(k, t));
  }
  return static_cast<float>(best) / 100.0f;
}
