#pragma once
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

class Camera;
class CardManager;
class CatapultController;
class Engine;
class GameManager;
class GameObject;
class MinePowerup;

// The built-in player. Before every frame it looks at the scene the way a player looks at the
// screen, decides, and moves one finger: it only ever feeds the pointer into Input, at screen
// points it computes from the camera (cells, placed cards) and from the interface rectangles
// (buttons, hand cards, the aiming circle). It never calls into the game and never changes the
// scene, so feeding its recorded input back reproduces the run.
//
// How it plays:
// - Menu: first spends what it has, as a player who wants a stronger army would: money on the
//   cheapest upgrade of an unlocked card type (slot, UPGRADE, again while it stays the
//   cheapest, the cross), until none is affordable; then gems on the next skill while they
//   last. Then it presses PLAY; a panel lying over it (the new-card panel) is first closed with its
//   own button, and another page is left for the home page.
// - Match start: presses fast-forward (when asked to), and when the stored level is below the
//   first level asked for, opens the hidden level chooser with five taps on the level badge,
//   slides it to that level and presses GO.
// - Board: merges two equal placed cards, then drags affordable, unlocked hand cards onto an
//   equal placed card (a merge) or onto the first free cells their footprint fits, rerolls a
//   hand that has nothing usable while the coins allow (twice a launch, and again after each
//   reroll that brought a card it played while the coins keep a reserve for the battle's
//   power-ups), then presses BATTLE. While a tutorial
//   hand points (level 1), it takes the card nearest the hand's start onto the place nearest
//   where the hand points; the tutorial's locks and closed cells leave no other choice anyway.
// - Catapult: once aiming starts, drags from the aiming circle until the aim (read back from
//   the catapult) points at the middle of the living enemies with a strength for their
//   distance, waits for the bucket to turn there and lets go. The strength comes from a range
//   model it corrects after every launch from where its soldiers landed.
// - Battle: once the wave has landed, presses the power-up buttons where they help: the
//   barrage at a crowd, the air stone aimed at the thickest knot of enemies, one mine a wave
//   on the marker nearest them, the gun held on the enemy nearest the soldiers.
// - Level end: on the result panel presses its control (the home button when the panel has
//   none), which brings the menu back.
class AutoplayBot {
 public:
  struct Options {
    int levelFrom = -1;              // below it, the level chooser takes the bot there first
    bool fastForward = true;         // double speed in every match
    bool horde = false;              // the menu's horde instead of the campaign's next level
    float frameTime = 1.0f / 60.0f;  // the host's real frame time: turns aim into pixels
  };

  explicit AutoplayBot(Options options);

  // One frame's input; call after Input::BeginFrame and before the frame runs.
  void Step(Engine& engine);

  // What the bot is doing, for a debugging line.
  const std::string& activity() const { return activity_; }

 private:
  struct PointerFrame {
    Vector2 point;
    bool held = false;
  };
  enum class Mode { Look, CardDrag, CardCheck, Aim };
  enum class DragKind { Place, MergeHand, MergePlaced };

  void Decide(GameManager& gm);
  bool LevelEnded(GameManager& gm);
  bool Menu(GameManager& gm);
  bool Chooser(GameManager& gm);
  bool Board(GameManager& gm, CardManager& cm);
  bool MergePlacedPair(GameManager& gm, CardManager& cm);
  bool PlayHandCard(GameManager& gm, CardManager& cm);
  bool Reroll(GameManager& gm, CardManager& cm);
  bool BuyCell(GameManager& gm, CardManager& cm);
  // The visible tutorial hand: where it starts and what it points at, on screen.
  bool PointingHand(GameManager& gm, Vector2& from, Vector2& to) const;
  bool StartAim(GameManager& gm, CatapultController& catapult);

  // Between levels: money on card upgrades, gems on skills, through the menu's pages.
  bool Shop(GameManager& gm);
  bool ShopUpgrades(GameManager& gm);
  bool ShopSkills(GameManager& gm);
  bool TapControl(GameObject* control, const std::string& what, int settleFrames = 6);
  void ResetShopping();

  void DragStep(GameManager& gm, CardManager& cm);
  void CheckStep(GameManager& gm);
  void AimStep(GameManager& gm, CatapultController& catapult);
  void WatchLandings(GameManager& gm);

  // Power-ups during the battle (AutoplayBotPowerups.cpp); true when the finger has work.
  bool Powerups(GameManager& gm);
  bool PressPowerupButton(GameManager& gm);
  bool AimGun(GameManager& gm, const Camera& camera);
  bool ThrowStone(GameManager& gm, const Camera& camera);
  bool LayMine(GameManager& gm, const Camera& camera);

  // Gestures: one queued pointer state per frame.
  void Tap(Vector2 point, int settleFrames = 2);
  void Press(Vector2 point);
  void MoveTo(Vector2 point, int frames);
  void Hold(int frames);
  void Release(int settleFrames);
  void Feed(const PointerFrame& f);

  Options options_;
  std::deque<PointerFrame> queue_;
  PointerFrame pointer_;
  std::string activity_;

  // Set for good once the level chooser cannot take the bot to its first level.
  bool chooserGaveUp_ = false;

  // ---- the scene being played; reset at every scene load
  int load_ = -1;
  Ref<GameManager> gm_;
  Mode mode_ = Mode::Look;
  int modeFrames_ = 0;
  int sceneFrames_ = 0;
  bool matchSeen_ = false;
  int endFrames_ = 0;
  int hiddenTaps_ = 0;
  int chooserSlides_ = 0;
  bool fastForwardPressed_ = false;
  int rerollsThisWave_ = 0;
  int fruitlessRerolls_ = 0;  // since a hand card was last played, or the launch began
  bool cellTriedThisWave_ = false;
  // ---- shopping in the menu; reset at every scene load
  bool shopDone_ = false;
  bool upgradesDone_ = false;
  int shopSteps_ = 0;
  int skillRecentres_ = 0;
  int lastWave_ = 0;
  float lastPanelY_ = 0;
  int panelStillFrames_ = 0;
  // Drags that did not take (the card and where it went), so they are not tried again in this
  // scene. Held by Ref: a destroyed card's entries then match no later card.
  std::vector<std::pair<Ref<GameObject>, int>> failed_;
  bool Failed(const GameObject* card, int target) const;

  // ---- the card drag in progress
  DragKind dragKind_ = DragKind::Place;
  Ref<GameObject> dragCard_;  // the hand card, or the placed card being moved
  Ref<GameObject> partner_;   // the placed card merged into
  int dragDesign_ = -1;
  int dragAnchor_ = -1;  // cell index the card is dropped on
  Vector2 dragFrom_;
  size_t cardsBefore_ = 0;
  int partnerLevelBefore_ = 0;

  // ---- aiming, and the range model: distance = rangeFactor_ x strength^2
  Vector2 aimPoint_;
  float aimYaw_ = 0, aimTilt_ = 0;
  bool aimSettled_ = false;
  float launchStrength_ = 0;
  Vector3 launchOrigin_;
  bool watchingLandings_ = false;
  std::vector<Ref<GameObject>> landingSeen_;
  Vector3 landingSum_;
  int landingCount_ = 0;
  float rangeFactor_ = 0.118f;

  // ---- power-ups
  int powerupPause_ = 0;
  int mineWave_ = 0;
  // Stones bought in wave `stoneWave_`: a few per wave, so coins are left for the gun and cards.
  int stoneWave_ = 0;
  int stonesInWave_ = 0;
  Ref<MinePowerup> minePowerup_;
};
