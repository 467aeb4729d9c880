#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Template.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

class Camera;
class AudioSource;
class AudioClip;
class GameManager;
class RectTransform;

// The card board: the cells, the hand, and the player's input on the board. It turns a press
// on a hand card into a drag of its 3D preview, a press on a placed card into a move, deals
// and rerolls the hand and answers the match flow's questions about the cards.
class CardManager : public Component {
 public:
  std::vector<int> cardsCountInLevel;
  int clickedCardTotalIndex = 0;
  bool hasDeckCard = false;
  bool hasGroundCard = false;
  Ref<GameObject> inGameCardsParent;
  Ref<GameObject> transObjectsParent;
  // The placed-card templates, one per card design: element n is the design of
  // totalCardIndex n.
  std::vector<Template> mainObjectsParent;
  Vector3 mouseOffset;
  Vector3 cardFirstPos;
  Quaternion cardFirstRot;
  Ref<Camera> mainCamera;
  uint32_t layerMask = 0;
  Ref<AudioSource> audioSource;
  std::shared_ptr<const AudioClip> drawCardSound;
  std::shared_ptr<const AudioClip> releaseCardSound;
  std::shared_ptr<const AudioClip> mergeSound;
  std::shared_ptr<const AudioClip> rerollSound;
  Ref<GameManager> gameManager;
  Ref<GameObject> clickedCard;
  uint32_t hitLayer = 0;
  uint32_t waterMask = 0;
  Ref<GameObject> onGroundCard;
  bool snapping = false;
  static constexpr float gridSize = 2.65f;
  Ref<RectTransform> bottomLine;
  Ref<GameObject> mergeParticle;
  int possibleCardCount = 0;
  std::vector<Ref<GameObject>> freeCards;
  std::vector<Template> possibleCards;
  std::vector<Template> totalCards;
  std::vector<Template> totalCard1;
  std::vector<Template> totalCard2;
  std::vector<Template> totalCard3;
  std::vector<Template> totalCard4;
  std::vector<Template> totalCard5;
  int neededCards = 3;
  int createdItemCount = 0;
  Ref<GameObject> newCardIns;
  Ref<GameObject> inGameCardsT;
  std::vector<Ref<GameObject>> freePlaces;
  Ref<GameObject> firstCardTut;
  Ref<GameObject> secondCardTut;
  int rerollPrice = 5;
  std::vector<Ref<GameObject>> cells;
  int maxNumberOfCards = 28;

  void Awake() override;
  void Start() override;
  void Update() override;

  // ---- dragging and placing
  void SetCard(GameObject& theClickedCard);
  void TryPickObject();
  void MoveCard();
  void MoveOnGroundCard();
  void CheckReleasing();
  void CheckReleasingOnGroundCard();
  void NoPlacing();
  void CreateNewArmy(const std::vector<Ref<GameObject>>& lastCells);
  void MergeEffect(Vector3 mergePlace);

  // ---- cells
  void CellTags(const std::string& theTag);
  void CellState(int whichCell, const std::string& theTag);

  // ---- dealing
  void MakePossibleCards();
  void SpawnCards();
  void ClearCards();
  void SpawnCardsTut1();
  void SpawnCardsTut2();
  void SpawnCardsTut3();
  void RerollBtn();
  bool ThereIsNewCardInNextLevel() const;

  // The preview card of a card design, or null.
  GameObject* PreviewCard(int totalCardIndex) const;
  // A cell's marker shows while no card stands on it.
  static void CellMarkerState(GameObject& cell, bool shown);
  // Locks (false) or unlocks a hand card's press.
  static void HandCardPressState(GameObject& handCard, bool state);

 private:
  // Puts a dragged card where the pointer meets the board, snapped once the pointer has been
  // over the board area for a frame.
  void PositionOnBoard(Transform& card);
  GameObject* SpawnHandCard(const Template& t);
  // The tutorial's hands 0, 1 and 2 (SpawnCardsTut1/2/3), from one table.
  void DealTutorialHand(int hand);
  void RemoveHand();
};
