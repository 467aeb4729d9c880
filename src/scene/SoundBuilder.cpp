#include "scene/SoundBuilder.h"

#include <string_view>

#include "board/CardManager.h"
#include "effects/MusicController.h"
#include "effects/RandomItem.h"
#include "launch/CatapultController.h"
#include "match/GameManager.h"
#include "meta/MenuController.h"
#include "meta/UpgradePanel.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace {

AudioSource& SourceOn(GameObject& object) {
  if (AudioSource* s = object.GetComponent<AudioSource>()) return *s;
  return object.AddComponent<AudioSource>();
}

// A panel that speaks when it shows: its source starts the clip at every activation and stops
// it when the panel goes.
void SoundWhenShown(GameObject* panel, std::string_view clip) {
  if (!panel) return;
  AudioSource& s = panel->AddComponent<AudioSource>();
  s.clip = SoundLibrary::Get(clip);
  s.playOnAwake = true;
}

// Each reward picture rings as it lands in the wallet; the wallet's source plays it, since the
// picture itself goes out at that moment.
void RewardSounds(const std::vector<Ref<GameObject>>& pictures, std::string_view clip) {
  const auto sound = SoundLibrary::Get(clip);
  for (const Ref<GameObject>& p : pictures) {
    RandomItem* item = p ? p->GetComponent<RandomItem>() : nullptr;
    if (!item || !item->target) continue;
    item->arriveSource = &SourceOn(*item->target);
    item->arriveSound = sound;
  }
}

AudioSource& MusicSource(Scene& scene, Transform& parent, const char* name, std::string_view clip) {
  GameObject& g = scene.CreateObject(name, &parent);
  AudioSource& s = g.AddComponent<AudioSource>();
  s.group = AudioGroup::Music;
  s.loop = true;
  s.clip = SoundLibrary::Get(clip);
  return s;
}

}  // namespace

void SoundBuilder::Build(Scene& scene, GameManager& gm, CardManager& cm) {
  gm.audioSource = &SourceOn(gm.gameObject());
  gm.coinSound = SoundLibrary::Get("coin");
  gm.spendSound = SoundLibrary::Get("coin_spend");
  gm.battleSound = SoundLibrary::Get("battle_horn");

  if (!cm.audioSource) cm.audioSource = &SourceOn(cm.gameObject());
  cm.mergeSound = SoundLibrary::Get("merge_chime");
  cm.rerollSound = SoundLibrary::Get("reroll_shuffle");

  if (CatapultController* catapult = gm.catapultController.get()) {
    catapult->audioSource = &SourceOn(catapult->gameObject());
    catapult->creakSound = SoundLibrary::Get("catapult_creak");
    catapult->thumpSound = SoundLibrary::Get("catapult_thump");
    catapult->whooshSound = SoundLibrary::Get("whoosh");
  }

  SoundWhenShown(gm.winPanel.get(), "win_fanfare");
  SoundWhenShown(gm.losePanel.get(), "lose_sting");
  // Warning 0 is the coins warning, warning 1 the end of a wave.
  if (gm.warnings.size() > 0) SoundWhenShown(gm.warnings[0].get(), "not_enough");
  if (gm.warnings.size() > 1) SoundWhenShown(gm.warnings[1].get(), "wave_done");

  // Purchases in the menu sound from the match controller's source, which no page switch hides.
  if (MenuController* menu = gm.menuController.get()) {
    RewardSounds(menu->randomMoneys, "coin_fly");
    RewardSounds(menu->randomGems, "gem");
    menu->audioSource = gm.audioSource;
    menu->skillSound = SoundLibrary::Get("skill_bought");
  }
  if (UpgradePanel* upgrades = scene.FindObjectOfType<UpgradePanel>(true)) {
    upgrades->audioSource = gm.audioSource;
    upgrades->upgradeSound = SoundLibrary::Get("upgrade_bought");
  }

  GameObject& music = scene.CreateObject("Music");
  MusicController& controller = music.AddComponent<MusicController>();
  controller.gameManager = &gm;
  controller.menuMusic = &MusicSource(scene, music.transform(), "MenuLoop", "music_menu");
  controller.battleMusic = &MusicSource(scene, music.transform(), "BattleLoop", "music_battle");
}
