#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vector3.h"

class CardManager;
class GameManager;
class Collider;
class BoxController;
class MeshRenderer;
class Material;
class Animator;

// The record of a 3D card: the preview shown while a hand card is dragged over the board, or a
// placed card standing on its cells with its box of weapons. It tracks the cells and the equal
// card under it while it is dragged, and decides what its drop does.
class CardController : public Component {
 public:
  static constexpr float kMoveTime = 0.1f;

  int cardType = 1;
  int shapeType = 1;
  int neededCells = 2;
  int cardLevel = 1;
  bool onGround = false;
  bool moving = false;
  bool readyToMerge = false;
  Ref<GameObject> mergeAppearPlace;
  std::vector<Ref<GameObject>> lastCells;
  Ref<GameObject> mergingCard;
  Vector3 lastPos;
  std::vector<Ref<GameObject>> touchingCells;
  Ref<CardManager> cardManager;
  Ref<GameManager> gameManager;
  Ref<Collider> thisCollider;
  std::vector<Ref<GameObject>> sortedList;
  Ref<BoxController> boxController;
  std::vector<Ref<MeshRenderer>> mergeRenderers;
  std::vector<std::shared_ptr<Material>> mergeMats;
  Vector3 originalScale;
  float jiggleAmount = 0.05f;
  float jiggleSpeed = 20;  // radians per second
  bool isJiggling = false;
  Ref<Animator> forceAnimator;

  void Awake() override;
  void OnEnable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  // Lifts a placed card: its cells become free and count again for the drop.
  void SetCard();
  // The drop: a merge, a return, or a placement.
  void CheckCard();
  Routine ResetCollider();
  Routine Move(Vector3 target);
  void DropEffect();

  void Jiggle();
  void MergeThisCard();

  // The battle sends the box's weapons to the waiting soldiers (the bucket
  // then waits for neededCells more of them); the end of the wave puts the weapons back.
  void SummonSoldiers();
  void ResetTheBox();

  // Same type, shape and level.
  bool IsEqualTo(const CardController& other) const;
  // The highest level whose look the card can show; equal cards at it do not merge.
  int maxLevel() const { return static_cast<int>(mergeMats.size()) + 1; }
  int price() const;

 private:
  Routine JiggleIE();
  void StopJiggleRoutine();

  RoutineId jiggleRoutine = 0;
  bool jiggleRunning = false;
};
