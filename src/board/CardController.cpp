/*
 * Decides what a dragged card is over and what letting go of it does. While `moving` is set,
 * trigger events keep touchingCells and mergingCard up to date, and CheckCard then reads both once
 * at the drop. The cells' tags are the shared record of what is occupied: only cells tagged
 * FreeCell are counted, so each path that lifts, moves or places a card has to retag its cells. A
 * hand card's preview and a placed card both go through CheckCard, with onGround telling them
 * apart. In level 1 a successful placement or merge also moves the tutorial forward.
 */
#include "board/CardController.h"

#include <algorithm>
#include <cmath>

#include "army/BoxController.h"
#include "board/CardManager.h"
#include "board/CardState.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace {

void TagCells(const std::vector<Ref<GameObject>>& cells, const char* tag) {
  for (const auto& c : cells)
    if (c) c->SetTag(tag);
}

void MarkCells(const std::vector<Ref<GameObject>>& cells, bool shown) {
  for (const auto& c : cells)
    if (c) CardManager::CellMarkerState(*c, shown);
}

}  // namespace

void CardController::Awake() {
  thisCollider = GetComponent<Collider>();
}

// A preview is hidden and shown again as the pointer crosses the hand's edge, so what it touched
// during an earlier showing must not count toward this drop.
void CardController::OnEnable() {
  readyToMerge = false;
  touchingCells.clear();
}

bool CardController::IsEqualTo(const CardController& other) const {
  return cardType == other.cardType && shapeType == other.shapeType && cardLevel == other.cardLevel;
}

int CardController::price() const {
  return gameManager ? CardState::Price(*gameManager, cardType, neededCells) : 0;
}

void CardController::OnTriggerEnter(Collider& other) {
  // Two cards that overlap both get the event; only the one being dragged may act on it.
  if (!moving) return;
  GameObject& obj = other.gameObject();
  if (obj.CompareTag("Soldier")) {
    CardController* c = obj.GetComponent<CardController>();
    // A card already at the highest level has no look for the next one, so it merges no more.
    if (c && c != this && IsEqualTo(*c) && c->cardLevel < c->maxLevel()) {
      // Going straight from one equal card onto another changes mergingCard before the first is
      // left. Its exit then no longer matches mergingCard, so its jiggle has to be ended here.
      if (mergingCard && mergingCard.get() != &obj)
        if (auto* old = mergingCard->GetComponent<CardController>()) old->isJiggling = false;
      readyToMerge = true;
      mergingCard = &obj;
      c->Jiggle();
    }
  }
  if (obj.CompareTag("FreeCell")) touchingCells.push_back(&obj);
}

void CardController::OnTriggerExit(Collider& other) {
  if (!moving) return;
  GameObject& obj = other.gameObject();
  // Leaving a card that is no longer the merge partner must not cancel the merge with the newer
  // one.
  if (obj.CompareTag("Soldier") && mergingCard.get() == &obj) {
    readyToMerge = false;
    if (auto* c = obj.GetComponent<CardController>()) c->isJiggling = false;
  }
  if (obj.CompareTag("FreeCell")) {
    auto it = std::find_if(touchingCells.begin(), touchingCells.end(),
                           [&](const Ref<GameObject>& r) { return r.get() == &obj; });
    if (it != touchingCells.end()) touchingCells.erase(it);
  }
}

void CardController::SetCard() {
  moving = true;
  lastPos = transform().position();
  readyToMerge = false;
  if (onGround) {
    // The tags are freed before the collider is switched on again, because OnTriggerEnter skips
    // cells tagged FullCell and the card could not be put back on its own place.
    TagCells(lastCells, "FreeCell");
    MarkCells(lastCells, true);
  }
  touchingCells.clear();
  StartCoroutine(ResetCollider());
}

Routine CardController::ResetCollider() {
  // Off and on again: the cells under the card, free now, are reported as entered again.
  if (thisCollider) thisCollider->SetEnabled(false);
  co_await EndOfFrame{};
  if (thisCollider) thisCollider->SetEnabled(true);
}

// The outcomes are tried in order: a merge, a refusal when the cells do not fit, a move of a
// placed card, and last a paid placement from the hand. Clearing `moving` first stops trigger
// events caused by the drop itself from changing the lists.
void CardController::CheckCard() {
  moving = false;
  MarkCells(touchingCells, true);
  CardController* partner = mergingCard ? mergingCard->GetComponent<CardController>() : nullptr;
  if (readyToMerge && partner) {
    if (onGround) {
      TagCells(lastCells, "FreeCell");
      partner->MergeThisCard();
      if (gameManager) {
        // The dragged card is used up by the merge, so it leaves the list that CreateNewArmy put
        // it in; the partner stays listed.
        auto& cards = gameManager->currentCards;
        std::erase_if(cards, [this](const Ref<GameObject>& r) { return r.get() == &gameObject(); });
      }
      gameObject().SetActive(false);
      return;
    }
    const int cost = price();
    if (gameManager && gameManager->coinCount >= cost) {
      TagCells(lastCells, "FreeCell");
      gameManager->ChangeCoin(-cost);
      partner->MergeThisCard();
      // The hand card stays hidden in the hand, used up.
      gameObject().SetActive(false);
      return;
    }
    // The coins fell below the price during the drag: an ordinary drop.
    partner->isJiggling = false;
  }
  // The count must match exactly, so too many cells fail like too few: a card that needs 2 is
  // refused over 1 and over 3.
  if (static_cast<int>(touchingCells.size()) != neededCells) {
    // Said, not only shown by the card flying back.
    if (gameManager) gameManager->EnableWarning(GameManager::kNoRoomWarning);
    if (onGround)
      StartCoroutine(Move(lastPos));
    else if (cardManager)
      cardManager->NoPlacing();
    // Takes back the cells that SetCard freed at the lift, since the card returns to them.
    TagCells(lastCells, "FullCell");
    return;
  }
  // The nearest of the covered cells is where the card stands; ties keep their order.
  sortedList = touchingCells;
  const Vector3 here = transform().position();
  std::stable_sort(
      sortedList.begin(), sortedList.end(),
      [&](const Ref<GameObject>& a, const Ref<GameObject>& b) {
        // A missing cell counts as infinitely far and sorts last, so the front is empty only when
        // no covered cell is left.
        const float da = a ? Vector3::Distance(a->transform().position(), here) : INFINITY;
        const float db = b ? Vector3::Distance(b->transform().position(), here) : INFINITY;
        return da < db;
      });
  if (!sortedList.front()) return;
  const Vector3 target = sortedList.front()->transform().position();
  if (onGround) {
    TagCells(lastCells, "FreeCell");
    StartCoroutine(Move(target));
    // Remembered before touchingCells is cleared; the next lift frees exactly these cells.
    lastCells = touchingCells;
    MarkCells(touchingCells, false);
    TagCells(touchingCells, "FullCell");
    touchingCells.clear();
    DropEffect();
    return;
  }
  if (!gameManager) return;
  gameManager->ChangeCoin(-price());
  gameManager->BattleState(true);
  // CreateNewArmy builds the placed card at the preview's position, so the preview has to be on
  // its cell before that call.
  transform().SetPosition(target);
  const std::vector<Ref<GameObject>> covered = touchingCells;
  if (cardManager) cardManager->CreateNewArmy(covered);
  MarkCells(covered, false);
  TagCells(covered, "FullCell");
  touchingCells.clear();
  if (gameManager->currentLevel != 1) return;
  GameManager& gm = *gameManager;
  // The else-if lets one drop advance the tutorial by one step only; two separate tests in the
  // other order would run 1 to 2 to 3 at once.
  if (gm.tutStep == 2) {
    gm.tutStep = 3;
    gm.TutPartsState(1, false);
    gm.TutPartsState(2, true);
    if (gm.tutFrame2) gm.tutFrame2->SetActive(false);
  } else if (gm.tutStep == 1) {
    gm.tutStep = 2;
    gm.TutPartsState(0, false);
    gm.TutPartsState(1, true);
    if (gm.tutFrame1) gm.tutFrame1->SetActive(false);
    if (gm.tutFrame2) gm.tutFrame2->SetActive(true);
    if (cardManager && cardManager->secondCardTut)
      CardManager::HandCardPressState(*cardManager->secondCardTut, true);
    // Undoes the BattleState(true) set above for this first tutorial card. The next placement, at
    // step 2, leaves it on.
    gm.BattleState(false);
    if (cardManager) {
      cardManager->CellState(12, "FreeCell");
      cardManager->CellState(17, "FreeCell");
    }
  }
}

// Slides in a straight line over kMoveTime, with the first step taken before the first wait. With
// frames of 0.04 s and a kMoveTime of 0.1 s the card is at 40%, then 80%, then 120% clamped to the
// full way.
Routine CardController::Move(Vector3 target) {
  const Vector3 start = transform().position();
  float elapsed = Time::deltaTime();
  transform().SetPosition(start + (target - start) * Mathf::Clamp01(elapsed / kMoveTime));
  co_await NextFrame{};
  while (elapsed < kMoveTime) {
    elapsed += Time::deltaTime();
    transform().SetPosition(start + (target - start) * Mathf::Clamp01(elapsed / kMoveTime));
    co_await NextFrame{};
  }
  transform().SetPosition(target);
}

void CardController::DropEffect() {
  if (forceAnimator) forceAnimator->SetTrigger("scale");
}

void CardController::Jiggle() {
  // A jiggle asked for again before the last one noticed its end would take a pulsed scale
  // for the card's own and leave the card that size.
  StopJiggleRoutine();
  originalScale = transform().localScale();
  jiggleRoutine = StartCoroutine(JiggleIE());
}

void CardController::StopJiggleRoutine() {
  if (!jiggleRunning) return;
  StopCoroutine(jiggleRoutine);
  transform().SetLocalScale(originalScale);
  jiggleRunning = false;
}

Routine CardController::JiggleIE() {
  // Tells StopJiggleRoutine that there is a routine to stop and a scale to restore. It is separate
  // from isJiggling, which others clear to ask for the end and which the loop notices only when it
  // next resumes.
  jiggleRunning = true;
  float angle = 0;
  isJiggling = true;
  while (isJiggling) {
    angle += jiggleSpeed * Time::deltaTime();
    // Swings x and y by up to jiggleAmount either way; at 20 radians per second one full pulse
    // takes about 0.31 s.
    const float s = jiggleAmount * Mathf::Sin(angle);
    transform().SetLocalScale(originalScale + Vector3(s, s, 0));
    co_await NextFrame{};
  }
  transform().SetLocalScale(originalScale);
  jiggleRunning = false;
}

void CardController::MergeThisCard() {
  isJiggling = false;
  cardLevel += 1;
  if (boxController) boxController->ChangeWeaponLevels();
  // Level 1 has no entry in mergeMats, so the first merge, to level 2, takes index 0. With 3
  // materials maxLevel() is 4, which takes the last index, 2.
  const int material = cardLevel - 2;
  if (material >= 0 && material < static_cast<int>(mergeMats.size()))
    for (auto& r : mergeRenderers)
      if (r) r->SetMaterial(mergeMats[material]);
  if (cardManager && mergeAppearPlace)
    cardManager->MergeEffect(mergeAppearPlace->transform().position());
  if (!gameManager || gameManager->currentLevel != 1) return;
  GameManager& gm = *gameManager;
  if (gm.tutStep == 6) {
    gm.tutStep = 7;
    gm.TutPartsState(4, false);
    gm.TutPartsState(5, true);
    gm.BattleState(true);
  } else if (gm.tutStep == 5) {
    gm.tutStep = 6;
    gm.TutPartsState(3, false);
    gm.TutPartsState(4, true);
    if (cardManager && cardManager->secondCardTut)
      CardManager::HandCardPressState(*cardManager->secondCardTut, true);
  }
}

void CardController::SummonSoldiers() {
  if (boxController) boxController->EnableWeapons();
  // Added, not assigned, so several cards sum up: cards of 2 and 3 cells raise the count by 5.
  if (gameManager) gameManager->bucketNeedCount += neededCells;
}

void CardController::ResetTheBox() {
  if (boxController) boxController->GetWeaponsBack();
}
