#include "match/GameManager.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "army/SoldierController.h"
#include "board/CardController.h"
#include "board/CardManager.h"
#include "effects/AppearController.h"
#include "enemies/EnemyController.h"
#include "enemies/FormationManager.h"
#include "enemies/VehicleSquad.h"
#include "launch/CameraHolder.h"
#include "launch/CatapultController.h"
#include "match/AttemptWarning.h"
#include "match/HordeStart.h"
#include "match/StoredValues.h"
#include "meta/MenuController.h"
#include "platform/analytics/Analytics.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Haptics.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkyMaterial.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SceneParts.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "powerups/AirArrow.h"
#include "powerups/AirStoneManager.h"
#include "powerups/PlayerRocket.h"

// Win and Lose pass these two names to Invoke as strings, so renaming a method means changing its
// string as well.
std::span<const Callable> GameManager::Callables() const {
  static const Callable table[] = {LEGION_CALLABLE(GameManager, WinDelay),
                                   LEGION_CALLABLE(GameManager, LoseWithDelay)};
  return table;
}

// The fixed step grows with the time scale, which keeps physics at 50 steps per real second: at
// scale 2 a step covers 0.04 game seconds.
void GameManager::SetTimeScale(float scale) {
  Time::SetTimeScale(scale);
  Time::SetFixedDeltaTime(0.02f * scale);
}

// Levels past the last design replay the last ten: with 20 designs, level 37 becomes 27 and then
// 17. At least ten designs are needed to keep the result at 1 or above.
int GameManager::ShadowLevelFor(int level, int designCount) {
  int s = level;
  while (s > designCount) s -= 10;
  return s;
}

void GameManager::Awake() {
  SetTimeScale(1);
  Time::SetTargetFrameRate(60);
  if (PlayerPrefs::HasKey("currentLevel")) {
    currentLevel = StoredValues::Level();
    Write(levelText, "Level\n" + std::to_string(currentLevel));
    LoadUpgradeLevels();
  } else {
    // First run: the level chain and the upgrades start here, made durable at once.
    currentLevel = 1;
    PlayerPrefs::SetInt("currentLevel", 1);
    for (size_t i = 0; i < upgradeLevels.size(); ++i) {
      upgradeLevels[i] = 1;
      PlayerPrefs::SetInt("upgradeLevels" + std::to_string(i), 1);
    }
    PlayerPrefs::SetInt("lostCount", 0);
    PlayerPrefs::Save();
  }
  shadowLevel = ShadowLevelFor(currentLevel, static_cast<int>(formations.size()));
}

void GameManager::LoadUpgradeLevels() {
  for (size_t i = 0; i < upgradeLevels.size(); ++i)
    upgradeLevels[i] = StoredValues::UpgradeLevel(static_cast<int>(i));
}

void GameManager::Start() {
  SetLevelbar();
  // The menu stands in front of the ground and sky of the level its play button starts.
  ShowLevelLook();
  if (currentLevel == 1) {
    // The tutorial level never shows the menu.
    tutorial = true;
    PlayBtn();
  }
  if (currentLevel >= kGunLevel) {
    Show(airArrowBtn, true);
    Show(airArrowUpgradeCard, true);
  }
  if (currentLevel >= kStoneLevel) {
    Show(airStoneBtn, true);
    Show(airStoneUpgradeCard, true);
  }
}

void GameManager::SetLevelbar() {
  Write(moneyRewardTextMenu, std::to_string(currentLevel * 50 + 50));
  Write(gemRewardTextMenu, std::to_string(currentLevel * 5 + 5));
}

void GameManager::ChangeCoin(int changeAmount) {
  coinCount += changeAmount;
  Write(coinCountText, std::to_string(coinCount));
  if (audioSource && changeAmount != 0)
    if (const auto& clip = changeAmount > 0 ? coinSound : spendSound)
      audioSource->PlayOneShot(clip);
}

void GameManager::PlayBtn() {
  // Until this is true, Lose and CheckEnemiesOnGround return without doing anything.
  gameIsRunning = true;
  Show(menuCamera, false);
  Show(menuCanvas, false);
  Show(game, true);
  PrepareLevel();
}

void GameManager::HordeBtn() {
  if (gameIsRunning || horde || currentLevel < hordeRules.unlockLevel) return;
  const size_t d = static_cast<size_t>(shadowLevel - 1);
  GameObject* formation = At(formations, shadowLevel - 1);
  if (!formation || d >= firstCoins.size() || d >= waveCountInLevels.size()) return;
  horde = true;
  hordeCheck = HordeStart::CheckWave() > 0;
  hordeWave = hordeCheck ? std::min(HordeStart::CheckWave(), StoredValues::kHighestHordeWave) : 1;
  hordeBestAtStart = StoredValues::HordeBest();
  // The run plays on the design's field with its own numbers in place of the design's; the
  // scene is loaded anew when the run is left, so the design's own come back with it. A run
  // started further on has the coins the waves before it would have paid at their ends.
  const long long coins =
      hordeRules.coins + static_cast<long long>(hordeRules.waveCoins) * (hordeWave - 1);
  firstCoins[d] = static_cast<int>(std::min<long long>(coins, kMostStartCoins));
  waveCountInLevels[d] = hordeRules.launches;
  if (d < designKillCoins.size()) designKillCoins[d] *= hordeRules.killCoins;
  float x = 0, z = 0;
  bool first = true;
  for (Transform* slot : formation->transform().children()) {
    const Vector3 p = slot->position();
    x += p.x;
    if (first || p.z < z) z = p.z;
    first = false;
  }
  const int slots = formation->transform().childCount();
  hordeFront = {slots > 0 ? x / static_cast<float>(slots) : 0.0f,
                slots > 0 ? formation->transform().GetChild(0)->position().y : 1.0f, z};
  LayHordeWave();
  if (cameraHolder) cameraHolder->landOffset = cameraHolder->landOffset * hordeRules.battleView;
  Write(levelText, "Wave\n" + std::to_string(hordeWave));
  PlayBtn();
  // The wave's enemies take their health at their first frame, after this: as strong as the
  // waves cleared before would have made them.
  reduceHealthFactor = HordeWaveHealth();
}

float GameManager::HordeWaveHealth() const {
  return hordeBaseHealth * (1 + hordeRules.healthPerWave * static_cast<float>(hordeWave - 1));
}

void GameManager::LayHordeWave() {
  GameObject* formation = At(formations, shadowLevel - 1);
  if (!formation) return;
  const int count = hordeRules.EnemiesOfWave(hordeWave);
  if (const size_t d = static_cast<size_t>(shadowLevel - 1); d < enemiesneedInLevel.size())
    enemiesneedInLevel[d] = count;
  // The last wave's slots go, and the fallen under them with them.
  std::vector<Transform*> old;
  for (Transform* slot : formation->transform().children()) old.push_back(slot);
  for (Transform* slot : old) {
    slot->SetParent(nullptr, true);
    scene().Destroy(slot->gameObject());
  }
  const int slots = std::min(count, hordeRules.onField);
  const int columns = std::min(slots, hordeRules.rowLength);
  const float s = hordeRules.spacing;
  for (int k = 0; k < slots; ++k) {
    const int row = k / columns, column = k % columns;
    GameObject& slot =
        scene().CreateObject("Slot " + std::to_string(k + 1), &formation->transform());
    // Rows go away from the player, the first one where the design's front row stood.
    slot.transform().SetPosition(
        {hordeFront.x + (static_cast<float>(column) - static_cast<float>(columns - 1) * 0.5f) * s,
         hordeFront.y, hordeFront.z + static_cast<float>(row) * s});
    slot.transform().SetEulerAngles({0, 180, 0});
  }
}

Routine GameManager::MakeSquadReserve(int build) {
  const int templates = static_cast<int>(allFreeSoldiers.size());
  if (!horde || hordeRules.squad <= 1 || templates == 0) co_return;
  // The last launch's sleepers that were never thrown go with their holder.
  if (squadHolder) scene().Destroy(*squadHolder);
  squadReserve.clear();
  nextSquadSoldier = 0;
  GameObject& holder = scene().CreateObject("Squads");
  holder.SetActive(false);
  squadHolder = &holder;
  const int count = (hordeRules.squad - 1) * static_cast<int>(freeSoldierPlaces.size());
  squadReserve.reserve(static_cast<size_t>(count));
  // Each launch's soldiers join the field's list at the throw.
  currentSoldiers.reserve(static_cast<size_t>(count) + freeSoldierPlaces.size());
  const Vector3 out = freeSoldierPlaces.empty() || !freeSoldierPlaces[0]
                          ? Vector3::zero()
                          : freeSoldierPlaces[0]->transform().position();
  for (int i = 0; i < count && build == squadBuild && squadHolder; ++i) {
    const Template& recipe = allFreeSoldiers[Random::Range(0, templates)];
    if (recipe) {
      GameObject& soldier =
          scene().Instantiate(recipe, out, Quaternion::identity(), &squadHolder->transform());
      // The battle button reserves the effects' buffers of what is built by then; the squads
      // still being built take theirs here, not on their first burst in the fight. A steady
      // flame (a torch) was seen to hold one particle more than the buffer Reserve takes for
      // one cycle, and grow it mid-fight: its buffer is taken for half as much again.
      for (ParticleSystem* ps : soldier.GetComponentsInChildren<ParticleSystem>(true)) {
        const float rate = ps->rateOverTime;
        ps->rateOverTime = rate * 1.5f;
        ps->Reserve();
        ps->rateOverTime = rate;
      }
      squadReserve.emplace_back(soldier);
    }
    if ((i + 1) % kHordeFormingPerFrame == 0) co_await NextFrame{};
  }
}

Vector3 GameManager::SquadPlace(Vector3 leader, int member, int squad) {
  // A ring around the soldier, each one a little higher than the last: the same push sends
  // them on parallel arcs, so they come down around it, the higher ones a little further on.
  const int others = std::max(squad - 1, 1);
  const float a = 2.0f * Mathf::kPi * static_cast<float>(member - 1) / static_cast<float>(others);
  constexpr float kRing = 1.6f, kLift = 1.2f, kStep = 0.5f;
  return leader + Vector3(std::cos(a) * kRing, kLift + kStep * static_cast<float>(member),
                          std::sin(a) * kRing);
}

void GameManager::SquadUp() {
  if (!horde || hordeRules.squad <= 1) return;
  const std::vector<Ref<GameObject>> leaders = currentSoldiers;
  for (const Ref<GameObject>& l : leaders) {
    SoldierController* leader = l ? l->GetComponent<SoldierController>() : nullptr;
    if (!leader || leader->landed || leader->armyType < 1) continue;
    for (int m = 1; m < hordeRules.squad; ++m) {
      GameObject* member = nullptr;
      while (!member && nextSquadSoldier < squadReserve.size())
        member = squadReserve[nextSquadSoldier++].get();
      // A throw that comes before the reserve is all built flies with the squads it has.
      if (!member) return;
      auto* soldier = member->GetComponent<SoldierController>();
      if (!soldier) continue;
      soldier->JoinSquad(*leader, SquadPlace(leader->transform().position(), m, hordeRules.squad));
      currentSoldiers.emplace_back(*member);
    }
  }
}

void GameManager::HordeWaveCleared() {
  if (!hordeCheck && hordeWave > StoredValues::HordeBest()) {
    PlayerPrefs::SetInt("hordeBest", hordeWave);
    PlayerPrefs::Save();
  }
  Analytics::LevelFinished(true, 0, "horde " + std::to_string(hordeWave));
  hordeWave = std::min(hordeWave + 1, StoredValues::kHighestHordeWave);
  Write(levelText, "Wave\n" + std::to_string(hordeWave));
  ChangeCoin(hordeRules.waveCoins);
  reduceHealthFactor = HordeWaveHealth();
  // The survivors' launch is over: they leave the field, and the wave's end below refills the
  // launches from the first.
  const std::vector<Ref<GameObject>> survivors = currentSoldiers;
  currentSoldiers.clear();
  for (const Ref<GameObject>& soldier : survivors)
    if (soldier) scene().Destroy(*soldier);
  waveNumber = 0;
  if (cameraHolder && cameraHolder->gameObject().activeInHierarchy())
    cameraHolder->StartCoroutine(cameraHolder->GoToPuzzleView());
  else
    WaveIsDone();
  if (const int* waves = At(waveCountInLevels, shadowLevel - 1))
    Write(waveText, std::to_string(*waves) + "/" + std::to_string(*waves));
  // The warning counts the launches lost from the first again, its shields all whole.
  if (GameObject* warning = At(warnings, 1))
    if (auto* attempts = warning->GetComponentInChildren<AttemptWarning>(true)) attempts->Refill();
  currentEnemies.clear();
  LayHordeWave();
  StartCoroutine(FormTheEnemy());
}

void GameManager::ShowLevelLook() {
  const int d = shadowLevel - 1;
  for (const Ref<GameObject>& env : envs) Show(env, false);
  Show(At(envs, d), true);
  if (const std::shared_ptr<SkyMaterial>* sky = At(skyboxes, d)) RenderSettings::skybox = *sky;
}

void GameManager::PrepareLevel() {
  const int d = shadowLevel - 1;
  // The 25 waiting soldiers beside the board.
  MakeFreeSoldiers(25, true);
  if (const int* coins = At(firstCoins, d)) coinCount = *coins;
  Write(coinCountText, std::to_string(coinCount));
  if (const int* waves = At(waveCountInLevels, d))
    Write(waveText, std::to_string(*waves) + "/" + std::to_string(*waves));
  ShowLevelLook();
  UpdateCardDamages();
  if (const float* health = At(designEnemyHealth, d)) reduceHealthFactor *= *health;
  if (const float* strike = At(designEnemyDamage, d)) enemyDamageFactor = *strike;
  if (horde) reduceHealthFactor *= hordeRules.enemyHealth;
  // A level that follows a loss is played against weaker enemies; once per scene load. The
  // horde keeps its own strength.
  const int lostCount = horde ? 0 : StoredValues::LostCount();
  if (lostCount == 1) {
    reduceHealthFactor *= 0.75f;
    Show(lostCountImage, true);
  } else if (lostCount > 1) {
    reduceHealthFactor *= 0.6f;
    Show(lostCountImage, true);
  }
  if (currentLevel > 1) {
    if (cardManager) cardManager->MakePossibleCards();
    StartCoroutine(FormTheEnemy());
    StartCoroutine(MoveBottomStuff(kBottomPanelTravel, 0.2f));
  }
  if (currentLevel == 1) {
    tutStep = 1;
    Show(tutParent, true);
    Show(tutFrame1, true);
    Show(rerollBtn, false);
    if (cardManager) {
      cardManager->CellTags("FullCell");
      cardManager->CellState(13, "FreeCell");
      cardManager->CellState(14, "FreeCell");
    }
    StartCoroutine(FormTheEnemy());
    // The slide clears the hand at once, so the first tutorial hand dealt after it stays.
    StartCoroutine(MoveBottomStuff(kBottomPanelTravel, 0.2f));
    if (cardManager) cardManager->SpawnCardsTut1();
  }
  if (horde) StartCoroutine(MakeSquadReserve(++squadBuild));
  hordeBaseHealth = reduceHealthFactor;
  Analytics::LevelStarted(horde ? "horde" : std::to_string(currentLevel));
}

// Works in place on cardDamages, so a second call would add the upgrades on top of themselves. A
// base of 10 with 2 per upgrade at level 3 and a 0.1 bonus gives (10 + 2 * 2) * 1.1 = 15.4. Cards
// without an upgrade entry count as level 1.
void GameManager::UpdateCardDamages() {
  for (size_t i = 0; i < cardDamages.size(); ++i) {
    const float up = i < cardUpAmounts.size() ? cardUpAmounts[i] : 0.0f;
    const int level = i < upgradeLevels.size() ? upgradeLevels[i] : 1;
    cardDamages[i] = (cardDamages[i] + up * static_cast<float>(level - 1)) * (1 + skillDamageBonus);
  }
}

// Pays whole coins and carries the fraction to the next kill. Without a skill bonus, value 3 at
// factor 0.5 earns 1.5: the first kill pays 1 and keeps 0.5, the second reaches 2.0 and pays 2.
int GameManager::KillCoins(int enemyValue) {
  const float* design = At(designKillCoins, shadowLevel - 1);
  const float earned =
      static_cast<float>(enemyValue) * (design ? *design : 1.0f) * (1 + skillCoinBonus) +
      killCoinRemainder;
  const int paid = static_cast<int>(earned);
  killCoinRemainder = earned - static_cast<float>(paid);
  return paid;
}

// The sign of offset decides what the slide means: positive brings the panel back and deals a
// hand, negative takes it away and starts the battle. The old hand is cleared before the delay,
// and the new one is dealt after the slide has finished.
Routine GameManager::MoveBottomStuff(float offset, float delay) {
  if (offset > 0) {
    // The power-up buttons hide while the hand is out.
    for (const Ref<GameObject>& button : {airArrowBtn, airStoneBtn})
      if (button)
        if (auto* appear = button->GetComponentInParent<AppearController>(true))
          appear->AppearState(false);
  }
  battleBtnIsPressed = offset <= 0;
  if (cardManager) cardManager->ClearCards();
  co_await Seconds{delay};
  if (bottomPanel) {
    // The target is relative to where the panel stands once the delay is over, so slides out and
    // back must use the same distance and must not overlap.
    const Vector2 start = bottomPanel->anchoredPosition();
    const Vector2 target = start + Vector2(0, offset);
    float t = 0;
    while (t < kBottomPanelSlideTime) {
      t += Time::deltaTime();
      const float k = Mathf::Clamp01(t / kBottomPanelSlideTime);
      // The last step lands on the target itself, not on a rounded sum near it.
      if (bottomPanel)
        bottomPanel->SetAnchoredPosition(k >= 1 ? target : start + (target - start) * k);
      co_await NextFrame{};
    }
  }
  if (offset < 0) {
    // Every placed card sends its weapons, in board order, and the bucket
    // starts waiting for the soldiers they arm.
    const std::vector<Ref<GameObject>> cards = currentCards;
    // Looping over the copy keeps the iteration valid even if summoning changes currentCards.
    for (const Ref<GameObject>& card : cards)
      if (card)
        if (auto* controller = card->GetComponent<CardController>()) controller->SummonSoldiers();
    StartCoroutine(WaitForFillingBucket());
  } else if (!tutorial) {
    if (cardManager) cardManager->SpawnCards();
  }
  if (currentLevel == 1 && offset > 0 && cardManager) {
    // The tutorial flag is still set at this point, so the ordinary deal above was skipped.
    // Clearing it after the third scripted hand lets later waves deal normally.
    if (tutStep == 8) {
      cardManager->ClearCards();
      cardManager->SpawnCardsTut3();
      tutorial = false;
    } else if (tutStep == 4) {
      cardManager->ClearCards();
      tutStep = 5;
      TutPartsState(3, true);
      cardManager->SpawnCardsTut2();
    }
  }
}

void GameManager::BattleBtn() {
  if (!readyForBattle) return;
  if (audioSource && battleSound) audioSource->PlayOneShot(battleSound);
  // The cards send their weapons only after this slide has ended, so the preparation below runs
  // ahead of them.
  StartCoroutine(MoveBottomStuff(-kBottomPanelTravel, 0.1f));
  // Everything the wave will use is built by now; effects that have never played take their
  // particle buffers here rather than on their first play in the fight.
  for (ParticleSystem* ps : scene().FindObjectsOfType<ParticleSystem>(true)) ps->Reserve();
  // So do the pools of the gun and the barrage, which would otherwise fill on their first use.
  for (AirArrow* gun : scene().FindObjectsOfType<AirArrow>(true)) gun->FillPool();
  for (PlayerRocket* battery : scene().FindObjectsOfType<PlayerRocket>(true)) battery->FillPool();
  if (currentLevel != 1) return;
  if (tutStep == 3) {
    tutStep = 4;
    TutPartsState(2, false);
  }
  if (tutStep == 7) {
    tutStep = 8;
    TutPartsState(5, false);
    if (cardManager) {
      cardManager->CellTags("FreeCell");
      for (int cell : {12, 13, 14, 17}) cardManager->CellState(cell, "FullCell");
    }
  }
}

// BattleBtn does nothing until a call with true has come through here.
void GameManager::BattleState(bool state) {
  if (battleBtnImage)
    if (const Sprite* const* picture = At(battleBtnSprites, state ? 1 : 0))
      battleBtnImage->sprite = *picture;
  if (state) readyForBattle = true;
}

void GameManager::UIblockerInGameState(bool state) {
  Show(uiBlockerInGame, state);
}

void GameManager::EnableWarning(int warningIndex) {
  Show(At(warnings, warningIndex), true);
}

void GameManager::TutPartsState(int n, bool state) {
  Show(At(tutParts, n), state);
}

// PlayTut, EquipCardTut and EquipPowerupCardTut share one pattern: set tutIndex to their own value
// (1, 9 or 13), show the matching parts and lift the blocker.
void GameManager::PlayTut() {
  tutIndex = 1;
  TutPartsState(0, true);
  TutPartsState(1, true);
  Show(uiBlocker, false);
}

void GameManager::EquipCardTut() {
  tutIndex = 9;
  TutPartsState(6, true);
  Show(uiBlocker, false);
}

void GameManager::EquipPowerupCardTut() {
  tutIndex = 13;
  TutPartsState(10, true);
  Show(uiBlocker, false);
}

void GameManager::FastForwardBtn() {
  // Exact comparison works here because 1 and 2 are stored without rounding. Any speed other than
  // 1 goes back to 1.
  SetTimeScale(Time::timeScale() == 1.0f ? 2.0f : 1.0f);
}

void GameManager::SettingBtn() {
  if (!gameIsPaused) {
    lastTimeScale = Time::timeScale();
    SetTimeScale(0);
    Show(playObject, false);
    Show(pauseObject, true);
    gameIsPaused = true;
  } else {
    SetTimeScale(lastTimeScale);
    Show(playObject, true);
    Show(pauseObject, false);
    gameIsPaused = false;
  }
  // The power-ups wait under the curtain, dimmed, until the game goes on.
  if (Transform* panel = airArrowBtn ? airArrowBtn->transform().parent() : nullptr)
    for (Button* b : panel->gameObject().GetComponentsInChildren<Button>(true))
      b->SetInteractable(!gameIsPaused);
}

void GameManager::HomeBtn() {
  SceneManager::LoadScene(SceneManager::ActiveSceneIndex());
}

void GameManager::HiddenBtn() {
  hiddenTap += 1;
  if (hiddenTap >= 5) Show(levelChooser, true);
}

void GameManager::ChoosingSliderText() {
  if (!choosingSlider) return;
  char buffer[32];
  // The shortest text that reads back as the same value: 12 shows as "12", 7.9 as "7.9".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, choosingSlider->value());
  if (ec != std::errc()) return;
  // to_chars writes no terminator, so the string is built from the range it filled.
  Write(choosingSliderText, "choose " + std::string(buffer, end));
}

void GameManager::ChooseLevelBtn() {
  if (!choosingSlider) return;
  // The fraction is dropped: 7.9 chooses level 7. The reload that follows reads it back;
  // the next flush of any writer makes it durable.
  PlayerPrefs::SetInt("currentLevel", static_cast<int>(choosingSlider->value()));
  SceneManager::LoadScene(SceneManager::ActiveSceneIndex());
}

// Fills places from index 0, in the same order FreeSoldier hands soldiers out. If a wave used 7,
// the refill replaces entries 0 to 6, the rest are still waiting, and the counter returns to 0.
// WaveIsDone passes freeSoldierNumber as n, so nothing may reset that counter before the refill.
void GameManager::MakeFreeSoldiers(int n, bool firstMake) {
  const int templates = static_cast<int>(allFreeSoldiers.size());
  for (int i = 0; i < n && templates > 0 && i < static_cast<int>(freeSoldierPlaces.size()); ++i) {
    const Template& recipe = allFreeSoldiers[Random::Range(0, templates)];
    const Ref<GameObject>& place = freeSoldierPlaces[i];
    if (!recipe || !place) continue;
    GameObject& soldier =
        scene().Instantiate(recipe, place->transform().position(), place->transform().rotation());
    if (auto* controller = soldier.GetComponent<SoldierController>())
      controller->bucketPlaceIndex = i;
    // The soldiers a refill replaces are on the battlefield; they are left alone.
    if (firstMake || i >= static_cast<int>(freeSoldiers.size()))
      freeSoldiers.emplace_back(soldier);
    else
      freeSoldiers[i] = soldier;
  }
  freeSoldierNumber = 0;
}

GameObject* GameManager::FreeSoldier() {
  // More main weapons than waiting places arm nobody: the card designs must not allow it.
  if (freeSoldierNumber < 0 || freeSoldierNumber >= static_cast<int>(freeSoldiers.size()))
    return nullptr;
  return freeSoldiers[freeSoldierNumber++].get();
}

// Polls bucketNeedCount, so whatever raises it must do so within the first second and later bring
// it back to zero. A count raised too late reads as a full bucket, and one that stays above zero
// keeps the camera at the board.
Routine GameManager::WaitForFillingBucket() {
  // The bucket view never starts within a second of the battle, however fast the bucket fills.
  co_await Seconds{1.0f};
  while (bucketNeedCount > 0) co_await NextFrame{};
  if (cameraHolder) cameraHolder->StartCoroutine(cameraHolder->GoToBucketView());
  if (catapultController)
    if (auto* animator = catapultController->GetComponent<Animator>())
      animator->SetBool("Active", true);
}

// Acts on the first landing of a wave: that point places the dust and the enemies' circle, and the
// power-up buttons come back. Later landings return at once until WaveIsDone clears oneLanded.
void GameManager::DirtLandEffect(Vector3 pos) {
  if (oneLanded) return;
  if (dirtLandEffect) {
    dirtLandEffect->transform().SetPosition(pos);
    dirtLandEffect->SetActive(true);
  }
  oneLanded = true;
  if (formationManager) formationManager->StartCoroutine(formationManager->ArrangeCircle(pos));
  if (currentLevel >= 2 && airArrowBtn)
    if (auto* appear = airArrowBtn->GetComponentInParent<AppearController>(true))
      appear->AppearState(true);
  if (currentLevel > 3 && airStoneBtn)
    if (auto* appear = airStoneBtn->GetComponentInParent<AppearController>(true))
      appear->AppearState(true);
}

// currentSoldiers must hold the whole wave before its first death is reported, or the wave ends
// while soldiers are still to come.
void GameManager::CheckRemainSoldiers(GameObject* deadSoldier) {
  std::erase_if(currentSoldiers,
                [deadSoldier](const Ref<GameObject>& s) { return s.get() == deadSoldier; });
  // Any death that leaves nobody on the field ends the wave, listed or not.
  if (!currentSoldiers.empty()) return;
  if (cameraHolder && cameraHolder->gameObject().activeInHierarchy())
    cameraHolder->StartCoroutine(cameraHolder->GoToPuzzleView());
  else
    // Without the camera rig the wave still has to end; the rig's return would start with this.
    WaveIsDone();
}

void GameManager::WaveIsDone() {
  // A running player gun and an aimed air stone strike end with the wave, without refund.
  GunState(false);
  AirStoneState(false);
  waveNumber += 1;
  const int* waves = At(waveCountInLevels, shadowLevel - 1);
  if (!waves || *waves < waveNumber) {
    Lose();
    return;
  }
  EnableWarning(1);
  if (catapultController) {
    Animator* arm = catapultController->thsiAniamtor ? catapultController->thsiAniamtor.get()
                                                     : catapultController->GetComponent<Animator>();
    if (arm) arm->SetBool("Active", false);
    catapultController->ResetBucket();
  }
  bucketPlaceNumber = 0;
  oneLanded = false;
  if (formationManager) formationManager->formEnemies.clear();
  StartCoroutine(MoveBottomStuff(kBottomPanelTravel, kNextWaveDelay));
  // Every placed card gets its weapons back.
  for (const Ref<GameObject>& card : currentCards)
    if (card)
      if (auto* controller = card->GetComponent<CardController>()) controller->ResetTheBox();
  MakeFreeSoldiers(freeSoldierNumber, false);
  if (horde) StartCoroutine(MakeSquadReserve(++squadBuild));
  CallEnemies();
}

void GameManager::Win() {
  if (horde) {
    HordeWaveCleared();
    return;
  }
  gameIsRunning = false;
  Invoke("WinDelay", kWinDelay);
  // Made durable by WinDelay's flush: a win cut short before it is not a win.
  PlayerPrefs::SetInt("lostCount", 0);
  PlayerPrefs::SetInt("checkReward", 1);
  PlayerPrefs::SetInt("newCard", cardManager && cardManager->ThereIsNewCardInNextLevel() ? 1 : 0);
  Analytics::LevelFinished(true, 0, std::to_string(currentLevel));
}

void GameManager::WinDelay() {
  SetTimeScale(1);
  currentLevel = std::min(currentLevel + 1, kHighestLevel);
  PlayerPrefs::SetInt("currentLevel", currentLevel);
  PlayerPrefs::Save();
  Show(winPanel, true);
  Haptics::Buzz(Haptics::Moment::Win);
  for (int i = 0; i < 3; ++i) Show(At(activeStars, i), true);
  const int money = currentLevel * 50;
  Write(rewardMoneyText, std::to_string(money));
  if (menuController) menuController->ChangeMoney(money);
  const int gems = currentLevel * 5;
  Write(rewardGemText, std::to_string(gems));
  if (menuController) menuController->ChangeGemCount(gems);
}

void GameManager::Lose() {
  // A level is lost at most once, and never after a win.
  if (!gameIsRunning) return;
  gameIsRunning = false;
  Invoke("LoseWithDelay", kLoseDelay);
  if (horde) {
    Analytics::LevelFinished(false, 0, "horde " + std::to_string(hordeWave));
    return;
  }
  PlayerPrefs::SetInt("lostCount", std::min(StoredValues::LostCount(), INT_MAX - 1) + 1);
  PlayerPrefs::Save();
  Analytics::LevelFinished(false, 0, std::to_string(currentLevel));
}

void GameManager::LoseWithDelay() {
  SetTimeScale(1);
  Show(losePanel, true);
  Haptics::Buzz(Haptics::Moment::Loss);
  if (horde) {
    // The run pays gems for every wave cleared past the best it started from, and no coins;
    // a developer's check pays nothing.
    const int gems = hordeCheck ? 0
                                : hordeRules.gemsPerNewWave *
                                      std::max(0, StoredValues::HordeBest() - hordeBestAtStart);
    Write(rewardMoneyTextLose, "0");
    Write(rewardGemTextLose, std::to_string(gems));
    if (menuController && gems > 0) menuController->ChangeGemCount(gems);
    return;
  }
  // Half of what a win would pay, rounded down.
  const int money = (currentLevel * 50 + 50) / 2;
  Write(rewardMoneyTextLose, std::to_string(money));
  if (menuController) menuController->ChangeMoney(money);
  const int gems = (currentLevel * 5 + 5) / 2;
  Write(rewardGemTextLose, std::to_string(gems));
  if (menuController) menuController->ChangeGemCount(gems);
}

Routine GameManager::FormTheEnemy() {
  const int d = shadowLevel - 1;
  GameObject* formation = At(formations, d);
  if (!formation) co_return;
  GameObject& f = *formation;
  const int templates = static_cast<int>(allEnemies.size());
  thisLevelEnemyType1 = Random::Range(0, templates);
  thisLevelEnemyType2 = Random::Range(0, templates);
  const int slotCount = f.transform().childCount();
  const int* needed = At(enemiesneedInLevel, d);
  hiddenEnemiesCount = (needed ? *needed : slotCount) - slotCount;
  f.SetActive(true);
  totalEnemiesCount = slotCount + hiddenEnemiesCount;
  // The design's cars stand ahead of the formation and count like foot soldiers.
  if (vehicleSquad)
    totalEnemiesCount += vehicleSquad->Deploy(d, horde ? hordeRules.CarRoundsOfWave(hordeWave) : 1);
  Write(enemyCountText, std::to_string(totalEnemiesCount));
  std::vector<Ref<Transform>> slots;
  for (Transform* slot : f.transform().children()) slots.emplace_back(slot);
  // Room for a horde wave of a thousand at once; the campaign's lists grow as they always have.
  if (horde)
    currentEnemies.reserve(currentEnemies.size() + slots.size() +
                           static_cast<size_t>(std::max(hiddenEnemiesCount, 0)));
  int built = 0;
  for (const Ref<Transform>& slot : slots) {
    if (!slot || templates == 0) break;
    const Template& recipe = NextEnemyRecipe();
    if (recipe) {
      GameObject& enemy =
          scene().Instantiate(recipe, slot->position(), Quaternion::Euler(0, 180, 0));
      enemy.transform().SetParent(slot.get(), true);
      enemy.SetName("Enemy" + std::to_string(enemyNumber));
      currentEnemies.emplace_back(enemy);
      enemyNumber += 1;
    }
    // A horde wave of a thousand forms in a few seconds, before its launch comes down.
    if (++built % (horde ? kHordeFormingPerFrame : 1) == 0) co_await NextFrame{};
  }
  // One reserve enemy a frame, in the order the summons would have built them.
  if (hiddenEnemiesCount <= 0 || templates == 0) co_return;
  const Vector3 place = newEnemyPlace ? newEnemyPlace->transform().position() : Vector3::zero();
  const Quaternion facing =
      newEnemyPlace ? newEnemyPlace->transform().rotation() : Quaternion::Euler(0, 180, 0);
  if (reserveHolder) scene().Destroy(*reserveHolder);
  reserveEnemies.clear();
  nextReserve = 0;
  GameObject& holder = scene().CreateObject("Reserve");
  holder.SetActive(false);
  reserveHolder = &holder;
  reserveEnemies.reserve(static_cast<size_t>(hiddenEnemiesCount));
  // Each of them joins the formation's list as it marches in, mid-fight.
  if (formationManager)
    formationManager->formEnemies.reserve(formationManager->formEnemies.size() +
                                          static_cast<size_t>(hiddenEnemiesCount));
  for (int i = 0; i < hiddenEnemiesCount; ++i) {
    const Template& recipe = NextEnemyRecipe();
    if (!recipe) break;
    reserveEnemies.emplace_back(scene().Instantiate(recipe, place, facing, &holder.transform()));
    if (++built % (horde ? kHordeFormingPerFrame : 1) == 0) co_await NextFrame{};
  }
}

GameObject* GameManager::TakeReserveEnemy(Vector3 position, Quaternion rotation) {
  while (nextReserve < reserveEnemies.size()) {
    GameObject* enemy = reserveEnemies[nextReserve++].get();
    if (!enemy) continue;
    enemy->transform().SetPositionAndRotation(position, rotation);
    return enemy;
  }
  const Template& recipe = NextEnemyRecipe();
  if (!recipe) return nullptr;
  return &scene().Instantiate(recipe, position, rotation);
}

const Template& GameManager::NextEnemyRecipe() {
  const Template& recipe = allEnemies[whichEnemy == 1 ? thisLevelEnemyType2 : thisLevelEnemyType1];
  whichEnemy = whichEnemy == 1 ? 0 : 1;
  return recipe;
}

void GameManager::SummonNewEnemy(Vector3 centerOfCircle) {
  GameObject* formation = At(formations, shadowLevel - 1);
  if (!formation || allEnemies.empty()) return;
  Transform* freeSlot = nullptr;
  for (Transform* slot : formation->transform().children())
    if (slot->childCount() == 0) {
      freeSlot = slot;
      break;
    }
  if (!freeSlot) return;
  const Vector3 position =
      newEnemyPlace ? newEnemyPlace->transform().position() : freeSlot->position();
  const Quaternion rotation =
      newEnemyPlace ? newEnemyPlace->transform().rotation() : freeSlot->rotation();
  GameObject* taken = TakeReserveEnemy(position, rotation);
  if (!taken) return;
  GameObject& enemy = *taken;
  currentEnemies.emplace_back(enemy);
  // Under its slot a sleeping reserve enemy wakes.
  enemy.transform().SetParent(freeSlot, true);
  if (auto* controller = enemy.GetComponent<EnemyController>()) {
    std::vector<Vector3>* points = formationManager ? &formationManager->freeFormedPoints : nullptr;
    // The refill only summons for free ring places; with none the newcomer heads for the centre.
    const Vector3 place = points && !points->empty() ? points->front() : centerOfCircle;
    if (points && !points->empty()) points->erase(points->begin());
    controller->MoveToGetFormed(place, centerOfCircle);
  }
  if (formationManager) formationManager->formEnemies.emplace_back(enemy);
  enemy.SetName("Enemy" + std::to_string(enemyNumber));
  enemyNumber += 1;
  hiddenEnemiesCount -= 1;
}

void GameManager::CallEnemies() {
  // A copy, so the loop stays valid if an enemy's reaction changes currentEnemies.
  const std::vector<Ref<GameObject>> living = currentEnemies;
  for (const Ref<GameObject>& enemy : living)
    if (enemy)
      if (auto* controller = enemy->GetComponent<EnemyController>()) controller->BackToFirstPos();
}

// Must be called once per enemy, since each call lowers the total whether or not the enemy was
// listed. The dead enemy leaves the list before a replacement is called in. As the total includes
// the reserve, clearing the 12 on the field out of 30 leaves 18 and no win yet.
void GameManager::CheckEnemiesOnGround(GameObject* theEnemy, bool calling) {
  // Deaths after the level is decided change nothing.
  if (!gameIsRunning) return;
  std::erase_if(currentEnemies,
                [theEnemy](const Ref<GameObject>& e) { return e.get() == theEnemy; });
  if (calling && formationManager) formationManager->CallAnEnemy();
  totalEnemiesCount -= 1;
  Write(enemyCountText, std::to_string(totalEnemiesCount));
  if (totalEnemiesCount == 0) Win();
}

void GameManager::GunState(bool state) {
  // Nothing is sold or switched on behind the pause curtain.
  if (state && gameIsPaused) return;
  if (airStone && airStone->activeSelf()) return;
  if (state) {
    if (coinCount < airArrowPrice) {
      EnableWarning(0);
      return;
    }
    ChangeCoin(-airArrowPrice);
  }
  Show(playerGun, state);
  Show(gunCrosshair, state);
  Show(bulletHolder, state);
  // Switching off shows the button again, but never before the level that unlocks it: the
  // wave end switches both power-ups off on every level.
  Show(airArrowBtn, !state && currentLevel >= kGunLevel);
}

void GameManager::AirStoneState(bool state) {
  if (state && gameIsPaused) return;
  if (playerGun && playerGun->activeSelf()) return;
  if (state) {
    // There is one stone: no strike is sold while the last one is still falling.
    if (airStone)
      if (auto* manager = airStone->GetComponent<AirStoneManager>();
          manager && manager->theStone && manager->theStone->activeSelf())
        return;
    if (coinCount < airStonePrice) {
      EnableWarning(0);
      return;
    }
    ChangeCoin(-airStonePrice);
  }
  Show(airStoneRange, state);
  Show(airStone, state);
  Show(airStoneBtn, !state && currentLevel >= kStoneLevel);
}
