#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "match/HordeRules.h"
#include "match/StoredValues.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/math/Color.h"

class AudioClip;
class AudioSource;
class Text;
class Image;
class Slider;
class RectTransform;
class SkyMaterial;
struct Sprite;
class MenuController;
class CardManager;
class CameraHolder;
class CatapultController;
class FormationManager;
class VehicleSquad;

// The match controller: one per game scene. It loads the player's level when the scene loads,
// maps it to a level design, keeps the match state nearly every other component reads, sets
// the level up when play starts, slides the bottom panel between the preparation and battle
// phases and books the coins. The fields follow the order designers know them in.
class GameManager : public Component {
 public:
  // The panel slides this far between its shown place and its hidden place.
  static constexpr float kBottomPanelTravel = 700;
  static constexpr float kBottomPanelSlideTime = 0.5f;
  // The first levels whose battles offer the gun and the stone.
  static constexpr int kGunLevel = 2;
  static constexpr int kStoneLevel = 4;

  bool gameIsRunning = false;
  bool tutorial = false;
  std::vector<int> upgradeLevels;
  int upgradeBase = 25;
  int healthGrade = 0;
  int tutIndex = 0;
  int bucketPlaceNumber = 0;
  int bucketNeedCount = 0;
  int waveNumber = 1;
  float reduceHealthFactor = 1;
  std::vector<float> cardDamages;
  std::vector<float> cardUpAmounts;
  std::vector<int> cardBasePrices;
  int coinCount = 100;
  std::vector<int> firstCoins;
  // Per level design: the enemies' health, the coins a kill pays and the enemies' strikes, as
  // factors.
  std::vector<float> designEnemyHealth;
  std::vector<float> designKillCoins;
  std::vector<float> designEnemyDamage;
  // What an enemy foot soldier's strike is multiplied by in the level being played.
  float enemyDamageFactor = 1;
  Ref<GameObject> menuCanvas;
  Ref<GameObject> menuCamera;
  Ref<GameObject> game;
  Ref<GameObject> rerollBtn;
  Ref<GameObject> airArrowUpgradeCard;
  Ref<GameObject> airStoneUpgradeCard;
  std::vector<Ref<GameObject>> currentCards;
  std::vector<Ref<GameObject>> currentSoldiers;
  std::vector<Ref<GameObject>> freeSoldiers;
  std::vector<Ref<GameObject>> bucketPlaces;
  Ref<Text> levelText;
  Ref<Text> waveText;
  Ref<MenuController> menuController;
  Ref<CardManager> cardManager;
  Ref<CameraHolder> cameraHolder;
  Ref<CatapultController> catapultController;
  std::vector<Ref<GameObject>> formations;
  std::vector<int> waveCountInLevels;
  int enemyNumber = 1;
  Ref<Text> enemyCountText;
  int thisLevelEnemyType1 = 0;
  int thisLevelEnemyType2 = 0;
  int currentLevel = 0;
  int shadowLevel = 0;
  std::vector<Ref<GameObject>> envs;
  std::vector<Ref<GameObject>> backMusics;
  std::vector<std::shared_ptr<SkyMaterial>> skyboxes;
  Ref<GameObject> lostCountImage;
  std::vector<Ref<GameObject>> activeStars;
  Ref<Text> rewardMoneyText;
  Ref<Text> rewardMoneyTextLose;
  Ref<Text> rewardGemText;
  Ref<Text> rewardGemTextLose;
  Ref<RectTransform> bottomPanel;
  std::vector<Ref<GameObject>> freeSoldierPlaces;
  std::vector<Template> allFreeSoldiers;
  int freeSoldierNumber = 0;
  int totalEnemiesCount = 0;
  std::vector<int> enemiesneedInLevel;
  int hiddenEnemiesCount = 0;
  std::vector<Template> allEnemies;
  std::vector<Ref<GameObject>> currentEnemies;
  Ref<GameObject> newEnemyPlace;
  int whichEnemy = 0;
  // The reserve, built asleep with the formation under a switched-off holder: a summon in the
  // middle of a fight wakes the next one instead of building an enemy then.
  Ref<GameObject> reserveHolder;
  std::vector<Ref<GameObject>> reserveEnemies;
  size_t nextReserve = 0;
  Ref<GameObject> winPanel;
  Ref<GameObject> losePanel;
  std::vector<Ref<Image>> levelbarSquares;
  std::vector<Ref<Text>> levelTexts;
  std::vector<Ref<Text>> seasonTexts;
  std::vector<Ref<GameObject>> cameraFXs;
  Color passedColor;
  Color curreltLevelColor;
  Ref<Text> moneyRewardTextMenu;
  Ref<Text> gemRewardTextMenu;
  bool gameIsPaused = false;
  bool battleBtnIsPressed = false;
  bool isFastForward1 = false;
  bool isFastForward2 = false;
  Ref<Text> fastForwardText;
  Ref<GameObject> pauseObject;
  Ref<GameObject> playObject;
  float lastTimeScale = 1;
  std::vector<Ref<GameObject>> tutParts;
  Ref<GameObject> tutParent;
  Ref<GameObject> tutFrame1;
  Ref<GameObject> tutFrame2;
  int tutStep = 0;
  Ref<GameObject> uiBlocker;
  Ref<GameObject> uiBlockerInGame;
  Ref<Image> battleBtnImage;
  std::vector<const Sprite*> battleBtnSprites;
  bool readyForBattle = false;
  int hiddenTap = 0;
  Ref<GameObject> levelChooser;
  Ref<Slider> choosingSlider;
  Ref<Text> choosingSliderText;
  std::vector<Ref<GameObject>> warnings;
  // Warning 0 says the coins are short, 1 counts the attempts, 2 says a card has no room where
  // it was dropped.
  static constexpr int kNoRoomWarning = 2;
  bool oneLanded = false;
  Ref<GameObject> dirtLandEffect;
  Ref<FormationManager> formationManager;
  Ref<Text> coinCountText;
  Ref<GameObject> playerGun;
  Ref<GameObject> gunCrosshair;
  Ref<GameObject> airArrowBtn;
  Ref<GameObject> bulletHolder;
  int airArrowPrice = 30;
  int airStonePrice = 40;
  Ref<GameObject> airStone;
  Ref<GameObject> airStoneBtn;
  Ref<GameObject> airStoneRange;
  // The skill tree's bonuses, as fractions (0.15 for +15%), set by the menu from the bought
  // skills: damage raises every card type's damage, health every soldier's, coins every kill.
  float skillDamageBonus = 0;
  float skillHealthBonus = 0;
  float skillCoinBonus = 0;
  float killCoinRemainder = 0;
  // The match's own sounds: coins coming in and going out, the call to battle.
  Ref<AudioSource> audioSource;
  std::shared_ptr<const AudioClip> coinSound;
  std::shared_ptr<const AudioClip> spendSound;
  std::shared_ptr<const AudioClip> battleSound;
  // The level's cars and base; absent in scenes without vehicles.
  Ref<VehicleSquad> vehicleSquad;
  // ---- the horde, an endless run beside the campaign: it plays on the field of the design
  // the player's level plays, and writes no campaign key (level, money, lost count); its only
  // keys are "hordeBest", stored at every cleared wave, and the gems its run pays at the end.
  HordeRules hordeRules;
  bool horde = false;
  int hordeWave = 0;  // the wave being fought, from 1
  // A developer's run started further on (HordeStart): it writes no key at all, neither the
  // best wave nor the gems.
  bool hordeCheck = false;
  int hordeBestAtStart = 0;
  float hordeBaseHealth = 1;
  // Where the horde's front row stands: the middle of the design's front row.
  Vector3 hordeFront;
  // The squads' other soldiers, built asleep under a switched-off holder while the board is
  // set, so the throw wakes them instead of building a crowd in the middle of the launch.
  Ref<GameObject> squadHolder;
  std::vector<Ref<GameObject>> squadReserve;
  size_t nextSquadSoldier = 0;
  int squadBuild = 0;  // a new build ends the one still running

  void Awake() override;
  void Start() override;

  // ---- the match
  void ChangeCoin(int changeAmount);
  // The coins a kill worth `enemyValue` pays with the coin bonus; fractions add up over kills.
  int KillCoins(int enemyValue);
  void PlayBtn();
  // Starts a horde run from the menu; nothing before the unlock level. The run begins at
  // wave 1, or at HordeStart's wave as a developer's check.
  void HordeBtn();
  // A horde wave is cleared: the best is stored, the survivors leave the field, the launches
  // refill and the next, bigger wave forms.
  void HordeWaveCleared();
  // The enemies' health factor of the current horde wave: each wave past the first adds
  // healthPerWave of the run's first.
  float HordeWaveHealth() const;
  // Lays the formation slots of the current horde wave in place of the design's.
  void LayHordeWave();
  // Builds the sleeping squad soldiers of the next launch, a few a frame.
  Routine MakeSquadReserve(int build);
  // At the throw: every soldier in the bucket is joined by the rest of its squad, armed as it
  // is and placed around it, so they fly and land together. Nothing outside the horde.
  void SquadUp();
  // Where squad member `member` (from 1) of a soldier at `leader` starts its flight.
  static Vector3 SquadPlace(Vector3 leader, int member, int squad);
  void PrepareLevel();
  // Shows the environment and sky of the design the current level plays, and no other.
  void ShowLevelLook();
  void LoadUpgradeLevels();
  void UpdateCardDamages();
  void SetLevelbar();
  Routine MoveBottomStuff(float offset, float delay);
  void BattleBtn();
  void BattleState(bool state);
  void UIblockerInGameState(bool state);
  void EnableWarning(int warningIndex);

  // ---- tutorial hints
  void TutPartsState(int n, bool state);
  void PlayTut();
  void EquipCardTut();
  void EquipPowerupCardTut();

  // ---- match controls
  void FastForwardBtn();
  void SettingBtn();
  void HomeBtn();
  void HiddenBtn();
  void ChooseLevelBtn();
  void ChoosingSliderText();

  // The level design a player level plays: past the last design the levels cycle through
  // the last ten designs.
  static int ShadowLevelFor(int level, int designCount);
  // The level saturates here (StoredValues): a tampered store cannot push the level, its
  // rewards or the menu's level squares past the int range.
  static constexpr int kHighestLevel = StoredValues::kHighestLevel;

  // The waiting soldiers, the bucket wait and the first landing.
  void MakeFreeSoldiers(int n, bool firstMake);
  GameObject* FreeSoldier();
  Routine WaitForFillingBucket();
  void DirtLandEffect(Vector3 pos);

  static constexpr float kWinDelay = 0.8f;
  static constexpr float kLoseDelay = 1.5f;
  static constexpr float kNextWaveDelay = 3.0f;
  void CheckRemainSoldiers(GameObject* deadSoldier);
  void WaveIsDone();
  void Win();
  void WinDelay();
  void Lose();
  void LoseWithDelay();
  // Enemies (and squad soldiers) a horde wave builds a frame while it forms; the campaign's
  // build one.
  static constexpr int kHordeFormingPerFrame = 8;
  // The most coins a horde run started further on begins with, however far on it starts.
  static constexpr int kMostStartCoins = 100'000'000;
  Routine FormTheEnemy();
  void SummonNewEnemy(Vector3 centerOfCircle);
  // The next enemy to march in: a sleeping one of the reserve or, before it is built, a new one.
  GameObject* TakeReserveEnemy(Vector3 position, Quaternion rotation);
  void CallEnemies();
  void CheckEnemiesOnGround(GameObject* theEnemy, bool calling);

  // The player gun and the air stone strike, each bought with coins; neither can
  // be switched on while the other runs.
  void GunState(bool state);
  void AirStoneState(bool state);

  std::span<const Callable> Callables() const override;

 private:
  // Every change of the time scale moves the physics step with it.
  static void SetTimeScale(float scale);
  // The level's two enemy kinds take turns: the recipe whose turn it is, passing the turn on.
  const Template& NextEnemyRecipe();
};
