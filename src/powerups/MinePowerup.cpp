/*
 * Sells and lays mines in two steps. MinePowerupBtn takes the coins and shows the markers, which
 * it positions on the first purchase only; Update then waits for a press that hits a marker and
 * puts a mine there. places and mineParticles share an index, and MinePlaceState carries it so
 * that a hit collider leads back to its marker.
 */
#include "powerups/MinePowerup.h"

#include <algorithm>

#include "match/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"
#include "powerups/MinePlaceFinder.h"
#include "powerups/MinePlaceState.h"

namespace {

// Stops at the shorter of count and the list: with 6 places and 10 markers, the last 4 are left as
// they are.
void ShowMarkers(const std::vector<Ref<Transform>>& markers, size_t count, bool state) {
  for (size_t i = 0; i < count && i < markers.size(); ++i)
    if (markers[i]) markers[i]->gameObject().SetActive(state);
}

}  // namespace

void MinePowerup::MinePowerupBtn() {
  if (gameManager && gameManager->gameIsPaused) return;
  if (!gameManager || gameManager->coinCount < price) {
    if (gameManager) gameManager->EnableWarning(0);
    return;
  }
  gameManager->ChangeCoin(-price);
  if (!placesAreSet) {
    // shadowLevel counts from 1, so level 1 reads placeFinder[0]; a value outside the list leaves
    // places empty.
    const int design = gameManager->shadowLevel - 1;
    places.clear();
    if (design >= 0 && design < static_cast<int>(placeFinder.size()) && placeFinder[design])
      places = placeFinder[design]->minePlaces;
    for (size_t i = 0; i < places.size() && i < mineParticles.size(); ++i) {
      if (!places[i] || !mineParticles[i]) continue;
      mineParticles[i]->SetPosition(places[i]->position() + Vector3::up() * kMarkerLift);
      if (auto* state = mineParticles[i]->gameObject().GetComponent<MinePlaceState>())
        state->placeIndex = static_cast<int>(i);
    }
    placesAreSet = true;
  }
  ShowMarkers(mineParticles, places.size(), true);
}

void MinePowerup::DeactiveMineParticles() {
  ShowMarkers(mineParticles, places.size(), false);
}

int MinePowerup::shownMarkers() const {
  int n = 0;
  for (size_t i = 0; i < places.size() && i < mineParticles.size(); ++i)
    if (mineParticles[i] && mineParticles[i]->gameObject().activeSelf()) ++n;
  return n;
}

void MinePowerup::Update() {
  if (!Input::GetMouseButtonDown(0)) return;
  // A press on a button belongs to the button: the second press of the mine button must not
  // reach a marker behind it.
  if (EventSystem* events = EventSystem::current(); events && events->IsPointerOverGameObject())
    return;
  Camera* camera = Camera::main();
  if (!camera) return;
  RaycastHit hit;
  if (!Physics::Raycast(camera->ScreenPointToRay(Input::mousePosition()), kTapDistance, layer, hit))
    return;
  if (!hit.collider || hit.collider->gameObject().tag() != "Mine") return;
  // The collider may sit on a child of the marker, so the state is looked up through its parents.
  auto* state = hit.collider->GetComponentInParent<MinePlaceState>(true);
  if (!state || state->placeIndex < 0 ||
      state->placeIndex >= static_cast<int>(mineParticles.size()) ||
      !mineParticles[state->placeIndex] || !mine)
    return;
  // Uses the marker's position, so the mine keeps the kMarkerLift of 0.5 above its place.
  scene().Instantiate(mine, mineParticles[state->placeIndex]->position(), Quaternion::identity());
  DeactiveMineParticles();
}
