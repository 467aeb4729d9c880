#include "meta/MenuController.h"

#include <string>

#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Text.h"

namespace {
void Write(const Ref<Text>& label, int value) {
  if (label) label->SetText(std::to_string(value));
}
}  // namespace

void MenuController::Awake() {
  if (PlayerPrefs::HasKey("gemCount")) {
    moneyCount = PlayerPrefs::GetInt("moneyCount");
    Write(moneyCountText, moneyCount);
    gemCount = PlayerPrefs::GetInt("gemCount", gemCount);
    Write(gemCountText, gemCount);
    // The bought skills (LoadSkillTree) are restored here with the skill tree.
    skillLevel = PlayerPrefs::GetInt("skillLevel", skillLevel);
  } else {
    // "gemCount" marks a later run of the menu, independently of the level chain.
    moneyCount = 0;
    Write(moneyCountText, moneyCount);
    PlayerPrefs::SetInt("moneyCount", moneyCount);
    gemCount = 0;
    Write(gemCountText, gemCount);
    PlayerPrefs::SetInt("gemCount", gemCount);
    skillLevel = 1;
    PlayerPrefs::SetInt("skillLevel", 1);
    PlayerPrefs::Save();
  }
}

void MenuController::ChangeMoney(int changeAmount) {
  moneyCount += changeAmount;
  Write(moneyCountText, moneyCount);
  PlayerPrefs::SetInt("moneyCount", moneyCount);
  PlayerPrefs::Save();
}

void MenuController::ChangeGemCount(int n) {
  gemCount += n;
  Write(gemCountText, gemCount);
  PlayerPrefs::SetInt("gemCount", gemCount);
  PlayerPrefs::Save();
}
