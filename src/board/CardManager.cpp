/*
 * Turns the pointer into card drags and deals the hands of cards. A drag starts in SetCard for a
 * hand card or in TryPickObject for a placed one, is carried on by Update each frame, and ends on
 * release in CardController::CheckCard, which calls back into CreateNewArmy or NoPlacing for a
 * hand card. clickedCardTotalIndex links the hand card to both its preview and the template of its
 * placed form, so those two lists must keep the same order. For dealing, Start picks the level's
 * card list, MakePossibleCards takes the pool from it, and SpawnCards shuffles the pool and fills
 * the hand's slots.
 */
#include "board/CardManager.h"

#include <algorithm>
#include <cmath>

#include "board/CardController.h"
#include "board/CardState.h"
#include "match/GameManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

void CardManager::Awake() {
  gameManager = scene().FindObjectOfType<GameManager>(true);
}

void CardManager::Start() {
  const int level = gameManager ? gameManager->currentLevel : 1;
  if (level > 4) {
    const std::vector<Template>* lists[] = {&totalCard1, &totalCard2, &totalCard3, &totalCard4,
                                            &totalCard5};
    // Past level 4 one of the five lists is drawn at random, index 0 to 4; earlier levels keep to
    // the first.
    totalCards = *lists[Random::Range(0, 5)];
  } else {
    totalCards = totalCard1;
  }
}

// ------------------------------------------------------------------ input

void CardManager::Update() {
  if (gameManager && gameManager->battleBtnIsPressed) return;
  // The release is handled before the dragging, so the drop uses the position set in an earlier
  // frame. A hand card goes first and returns, so one release never drops two cards.
  if (Input::GetMouseButtonUp(0)) {
    if (hasDeckCard) {
      CheckReleasing();
      return;
    }
    if (onGroundCard) CheckReleasingOnGroundCard();
  }
  if (hasGroundCard) {
    MoveOnGroundCard();
    return;
  }
  if (hasDeckCard) {
    MoveCard();
    return;
  }
  if (Input::GetMouseButtonDown(0)) {
    // onGroundCard stays set after a drop. Without this reset, a press on empty board followed by
    // a release would run CheckCard on the previous card again.
    onGroundCard.Reset();
    TryPickObject();
  }
}

void CardManager::SetCard(GameObject& theClickedCard) {
  clickedCard = &theClickedCard;
  CardState* state = theClickedCard.GetComponent<CardState>();
  if (!state || !gameManager) return;
  // A refused card never sets hasDeckCard, so it stays in its slot and Update does not drag it.
  if (gameManager->coinCount < state->totalPrice) {
    gameManager->EnableWarning(0);
    return;
  }
  clickedCardTotalIndex = state->totalCardIndex;
  Transform& t = theClickedCard.transform();
  // The place in the hand is kept before the card is straightened and moved; CheckReleasing and
  // NoPlacing put it back there.
  cardFirstPos = t.position();
  cardFirstRot = t.rotation();
  t.SetRotation(Quaternion::identity());
  // The preview ignores trigger events until `moving` is set, so it would collect no cells and no
  // merge partner during the drag. CheckCard clears the flag at the drop.
  if (GameObject* preview = PreviewCard(clickedCardTotalIndex))
    if (auto* card = preview->GetComponent<CardController>()) card->moving = true;
  hasDeckCard = true;
  if (audioSource && drawCardSound) audioSource->PlayOneShot(drawCardSound);
}

void CardManager::TryPickObject() {
  if (!mainCamera) return;
  const Ray ray = mainCamera->ScreenPointToRay(Input::mousePosition());
  RaycastHit hit;
  // Whatever the ray hits on hitLayer is picked up and dragged, with or without a CardController,
  // so that mask must cover only things that may be moved.
  if (!Physics::Raycast(ray, Physics::kInfinity, hitLayer, hit) || !hit.collider) return;
  GameObject& picked = hit.collider->gameObject();
  onGroundCard = &picked;
  hasGroundCard = true;
  if (auto* card = picked.GetComponent<CardController>()) card->SetCard();
}

void CardManager::PositionOnBoard(Transform& card) {
  if (!mainCamera) return;
  const Ray ray = mainCamera->ScreenPointToRay(Input::mousePosition());
  RaycastHit hit;
  if (Physics::Raycast(ray, Physics::kInfinity, layerMask, hit)) {
    // The middle of the card's piece, carried mouseOffset above the board, sits under the
    // finger: the ray is followed up to the carried height, and the card's origin (its anchor
    // cell) lies the piece's own offset away from there. What the player sees under the finger
    // is then what the drop covers.
    Vector3 p = hit.point;
    const float carried = hit.point.y + mouseOffset.y;
    // Solves the ray for the carried height. From a camera at y 10 with a direction y of -0.8 and
    // a carried height of 1, the factor is (1 - 10) / -0.8 = 11.25. A nearly level ray would
    // divide by almost zero, so it keeps the hit point.
    if (std::fabs(ray.direction.y) > 1e-4f)
      p = ray.origin + ray.direction * ((carried - ray.origin.y) / ray.direction.y);
    if (const Transform* body = card.Find("Body")) {
      // The body's offset is local to the card, so it is turned with the card before being taken
      // off in world x and z.
      const Vector3 middle = card.rotation() * body->localPosition();
      p.x -= middle.x;
      p.z -= middle.z;
    }
    float x = p.x, z = p.z;
    // With a gridSize of 2, an x of 4.7 is 2.35 cells and snaps to 4, while 3 and 5, at 1.5 and
    // 2.5 cells, both go to 4 as well.
    if (snapping) {
      // Halves go to the even neighbour, like every rounding of the board.
      x = static_cast<float>(Mathf::RoundToInt(p.x / gridSize)) * gridSize;
      z = static_cast<float>(Mathf::RoundToInt(p.z / gridSize)) * gridSize;
    }
    // The sideways offset is added after the snapping, so it shifts the whole grid and does not
    // affect which grid point is chosen.
    card.SetPosition({x + mouseOffset.x, carried, z + mouseOffset.z});
  }
}

// The flag found now is the one the next frame's positioning uses, so snapping switches one
// frame after the pointer enters or leaves the board area.
static bool OverBoardArea(const Camera& camera, uint32_t mask) {
  const Ray ray = camera.ScreenPointToRay(Input::mousePosition());
  RaycastHit hit;
  return Physics::Raycast(ray, Physics::kInfinity, mask, hit);
}

// Shows either the flat hand card, below bottomLine, or its 3D preview, above it. The hand card
// follows the pointer even while hidden, because its own height is what is compared with the line.
// Whether it is active is also what CheckReleasing goes by at the drop.
void CardManager::MoveCard() {
  if (!clickedCard) return;
  Transform& t = clickedCard->transform();
  const Vector2 pointer = Input::mousePosition();
  t.SetPosition({pointer.x, pointer.y, t.position().z});
  CardState* state = clickedCard->GetComponent<CardState>();
  GameObject* preview = state ? PreviewCard(state->totalCardIndex) : nullptr;
  const float line = bottomLine ? bottomLine->transform().position().y : 0.0f;
  if (t.position().y > line) {
    clickedCard->SetActive(false);
    if (preview) {
      preview->SetActive(true);
      PositionOnBoard(preview->transform());
    }
  } else {
    clickedCard->SetActive(true);
    if (preview) preview->SetActive(false);
  }
  snapping = mainCamera && OverBoardArea(*mainCamera, waterMask);
}

void CardManager::MoveOnGroundCard() {
  if (!onGroundCard) return;
  PositionOnBoard(onGroundCard->transform());
  snapping = mainCamera && OverBoardArea(*mainCamera, waterMask);
}

void CardManager::CheckReleasing() {
  hasDeckCard = false;
  if (!clickedCard) return;
  // A hidden hand card means the preview is out over the board, so the preview decides the drop. A
  // visible one was let go in the hand area and simply returns to its slot.
  if (!clickedCard->activeSelf()) {
    if (GameObject* preview = PreviewCard(clickedCardTotalIndex))
      if (auto* card = preview->GetComponent<CardController>()) card->CheckCard();
  } else {
    clickedCard->transform().SetPositionAndRotation(cardFirstPos, cardFirstRot);
  }
}

void CardManager::CheckReleasingOnGroundCard() {
  hasGroundCard = false;
  if (!onGroundCard) return;
  if (auto* card = onGroundCard->GetComponent<CardController>()) card->CheckCard();
}

// Called by CheckCard when the covered cells do not fit. That happens before any coins are taken,
// so there is nothing to pay back.
void CardManager::NoPlacing() {
  if (clickedCard) {
    clickedCard->SetActive(true);
    clickedCard->transform().SetPositionAndRotation(cardFirstPos, cardFirstRot);
  }
  if (GameObject* preview = PreviewCard(clickedCardTotalIndex)) preview->SetActive(false);
}

// Replaces the preview with a real card at the same position and rotation. The preview is only
// hidden, since it serves the next drag of the same card, and the hand card stays hidden as used.
void CardManager::CreateNewArmy(const std::vector<Ref<GameObject>>& lastCells) {
  GameObject* preview = PreviewCard(clickedCardTotalIndex);
  if (!preview) return;
  preview->SetActive(false);
  if (clickedCardTotalIndex < 0 ||
      clickedCardTotalIndex >= static_cast<int>(mainObjectsParent.size()))
    return;
  const Template& recipe = mainObjectsParent[clickedCardTotalIndex];
  if (!recipe) return;
  GameObject& placed =
      scene().Instantiate(recipe, preview->transform().position(), preview->transform().rotation());
  placed.SetActive(true);
  if (audioSource && releaseCardSound) audioSource->PlayOneShot(releaseCardSound);
  // The placed card must know its cells from the start: its first lift frees them, and a failed
  // drop takes them back.
  if (auto* card = placed.GetComponent<CardController>()) card->lastCells = lastCells;
  if (gameManager) gameManager->currentCards.push_back(&placed);
}

void CardManager::MergeEffect(Vector3 mergePlace) {
  if (!mergeParticle) return;
  mergeParticle->transform().SetPosition(mergePlace);
  mergeParticle->SetActive(true);
  if (audioSource && mergeSound) audioSource->PlayOneShot(mergeSound);
}

GameObject* CardManager::PreviewCard(int totalCardIndex) const {
  if (!transObjectsParent) return nullptr;
  const Transform& parent = transObjectsParent->transform();
  // Also covers an index that has no preview; callers treat null as nothing to show.
  if (totalCardIndex < 0 || totalCardIndex >= parent.childCount()) return nullptr;
  return &parent.GetChild(totalCardIndex)->gameObject();
}

void CardManager::CellMarkerState(GameObject& cell, bool shown) {
  if (Transform* marker = cell.transform().Find("Marker")) marker->gameObject().SetActive(shown);
}

void CardManager::HandCardPressState(GameObject& handCard, bool state) {
  if (auto* button = handCard.GetComponent<Button>()) button->SetInteractable(state);
  if (Transform* lock = handCard.transform().Find("Lock")) lock->gameObject().SetActive(!state);
}

// ------------------------------------------------------------------ cells

void CardManager::CellTags(const std::string& theTag) {
  for (auto& c : cells)
    if (c) c->SetTag(theTag);
}

void CardManager::CellState(int whichCell, const std::string& theTag) {
  // Cells are numbered from 1, so 12 means cells[11]. Numbers off the board are ignored.
  if (whichCell < 1 || whichCell > static_cast<int>(cells.size())) return;
  if (auto& c = cells[whichCell - 1]) c->SetTag(theTag);
}

// ------------------------------------------------------------------ dealing

void CardManager::MakePossibleCards() {
  const int level = gameManager ? gameManager->currentLevel : 1;
  // The table holds one count per level, level 1 at index 0. With counts 3, 4 and 5, level 2 gets
  // 4 cards and level 4, past the table, gets the whole list.
  if (level > static_cast<int>(cardsCountInLevel.size()))
    possibleCardCount = static_cast<int>(totalCards.size());
  else if (level >= 1)
    possibleCardCount = cardsCountInLevel[level - 1];
  // Only the loop is limited to the list's length; possibleCardCount keeps the table's value,
  // which ThereIsNewCardInNextLevel compares later.
  const int n = std::min(possibleCardCount, static_cast<int>(totalCards.size()));
  for (int i = 0; i < n; ++i) possibleCards.push_back(totalCards[i]);
}

// createdItemCount is both the number of cards dealt and the index of the next slot, so it must be
// reset before each new hand. A failed spawn does not advance it, and the next card takes that
// slot.
GameObject* CardManager::SpawnHandCard(const Template& t) {
  if (!t || createdItemCount >= static_cast<int>(freePlaces.size()) ||
      !freePlaces[createdItemCount])
    return nullptr;
  const Transform& slot = freePlaces[createdItemCount]->transform();
  Transform* parent = inGameCardsT ? &inGameCardsT->transform() : nullptr;
  GameObject& card = scene().Instantiate(t, slot.position(), slot.rotation(), parent);
  newCardIns = &card;
  createdItemCount += 1;
  freeCards.push_back(&card);
  return &card;
}

void CardManager::SpawnCards() {
  createdItemCount = 0;
  const int count = static_cast<int>(possibleCards.size());
  // Each position is swapped with a random one from itself to the end, so the first n entries are
  // a random draw that uses no pool entry twice.
  for (int i = 0; i < count; ++i)
    std::swap(possibleCards[i], possibleCards[Random::Range(i, count)]);
  // A pool smaller than a hand (the tutorial level past its last tutorial hand) deals what it has.
  const int n = std::min(neededCards, count);
  for (int i = 0; i < n; ++i) SpawnHandCard(possibleCards[i]);
}

void CardManager::RemoveHand() {
  for (auto& c : freeCards) {
    if (!c) continue;
    // Hidden at once because the objects live on for 0.2 s, and a reroll puts the new hand into
    // the same slots straight away. Cards already played are still in freeCards and go too.
    c->SetActive(false);
    scene().Destroy(*c, 0.2f);
  }
  freeCards.clear();
}

void CardManager::ClearCards() {
  RemoveHand();
}

void CardManager::RerollBtn() {
  if (!gameManager || gameManager->coinCount < rerollPrice) return;
  gameManager->ChangeCoin(-rerollPrice);
  if (audioSource && rerollSound) audioSource->PlayOneShot(rerollSound);
  RemoveHand();
  SpawnCards();
}

namespace {
// A list too short for the tutorial's index gives null, and that card is left out of the hand.
const Template* Entry(const std::vector<Template>& list, size_t i) {
  return i < list.size() ? &list[i] : nullptr;
}
}  // namespace

namespace {
// The three hands of the tutorial, one row each: which cards are dealt, and which of them the
// player may not press yet (the tutorial's finger points at the others).
struct TutorialHand {
  bool clearsFreeCards;   // the hands after the first start from an empty free list
  bool firstFromOwnList;  // the first card comes from the first hand's own list (totalCard1)
  size_t cards[3];        // indices into totalCards (or totalCard1 for the first, see above)
  bool locksOuterCards;   // the first and the last card stay unpressable
};
// The first row deals totalCard1[0], totalCards[0] and totalCards[1], and only the middle one can
// be pressed. The last card is unlocked later by CardController, as the tutorial steps on after a
// placement or a merge.
constexpr TutorialHand kTutorialHands[3] = {
    {false, true, {0, 0, 1}, true},
    {true, false, {2, 0, 1}, true},
    {true, false, {3, 1, 4}, false},
};
}  // namespace

// `hand` must be 0 to 2, as it is not checked. `spawned` is indexed by position in the row, not by
// slot, so the middle and last cards are still recognised if an earlier one could not be dealt.
void CardManager::DealTutorialHand(int hand) {
  const TutorialHand& h = kTutorialHands[hand];
  // Empties only the list; unlike RemoveHand it neither hides nor destroys the card objects.
  if (h.clearsFreeCards) freeCards.clear();
  createdItemCount = 0;
  GameObject* spawned[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Template* t = Entry(i == 0 && h.firstFromOwnList ? totalCard1 : totalCards, h.cards[i]);
    spawned[i] = t ? SpawnHandCard(*t) : nullptr;
  }
  if (h.locksOuterCards) {
    if (spawned[0]) HandCardPressState(*spawned[0], false);
    if (spawned[2]) HandCardPressState(*spawned[2], false);
  }
  firstCardTut = spawned[1];
  secondCardTut = spawned[2];
}

void CardManager::SpawnCardsTut1() {
  DealTutorialHand(0);
}

void CardManager::SpawnCardsTut2() {
  DealTutorialHand(1);
}

void CardManager::SpawnCardsTut3() {
  DealTutorialHand(2);
}

// Compares the next level's card count with the one MakePossibleCards last stored, so that must
// have run for the current level. The current level sits at index level - 1, hence [level] is the
// next one: with counts 3, 3 and 5, level 1 gives false and level 2 gives true. Past the table's
// end maxNumberOfCards stands in for the next count.
bool CardManager::ThereIsNewCardInNextLevel() const {
  const int level = gameManager ? gameManager->currentLevel : 1;
  if (static_cast<int>(cardsCountInLevel.size()) < level + 1)
    return maxNumberOfCards != possibleCardCount;
  return cardsCountInLevel[level] != possibleCardCount;
}
