// The bot's use of the battle's power-ups, through their buttons and the pointer as a player
// uses them: the rocket barrage when a crowd stands, the air stone onto the thickest knot of
// enemies, a mine on the marker nearest the fight once a wave, and the gun held on the enemy
// nearest the soldiers while its seconds run.
#include <cmath>
#include <string_view>

#include "app/AutoplayBot.h"
#include "board/CardManager.h"
#include "match/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "powerups/AirArrow.h"
#include "powerups/AirStoneManager.h"
#include "powerups/MinePowerup.h"
#include "scene/GameData.h"

namespace {

// Frames between two power-up decisions, so one use settles before the next.
constexpr int kPowerupPause = 20;
// Frames the finger stays on one enemy while the gun fires.
constexpr int kGunDwell = 8;
// Enemies the barrage and the stone want in reach before they are worth using.
constexpr int kBarrageCrowd = 4;
constexpr int kStoneKnot = 3;
constexpr int kGunTargets = 2;
// Stones bought in one wave at most: past that the coins go to the gun, the mines and cards.
constexpr int kStonesPerWave = 3;
// Coins kept for the next wave's cards: before the last wave the gun and the mines only spend
// what is left over, cards being the better buy; the last wave spends everything. The stone, on
// a knot of enemies, is worth its coins at any wave.
constexpr int kCardReserve = 50;

bool Living(const Ref<GameObject>& e) {
  return e && e->activeInHierarchy() && e->CompareTag("Enemy");
}

bool OnScreen(Vector2 p) {
  // Clear of the top bar and the power-up panel at the right edge.
  return p.x >= 0 && p.y >= 0 && p.x <= Screen::width() * 0.8f && p.y <= Screen::height() * 0.85f;
}

bool ScreenPoint(const Camera& camera, Vector3 world, Vector2& out) {
  const Vector3 p = camera.WorldToScreenPoint(world);
  if (p.z <= 0) return false;
  out = {p.x, p.y};
  return OnScreen(out);
}

// A power-up button a player could press now: shown, slid onto the screen, interactable.
bool ButtonPoint(const GameObject* button, Vector2& out) {
  if (!button || !button->activeInHierarchy()) return false;
  const Button* b = button->GetComponent<Button>();
  const RectTransform* rt = button->GetComponent<RectTransform>();
  if (!b || !b->IsInteractable() || !rt) return false;
  out = rt->WorldRect().center();
  return out.x > 0 && out.y > 0 && out.x < Screen::width() && out.y < Screen::height();
}

GameObject* ChildNamed(const GameObject& parent, std::string_view name) {
  for (Transform* c : parent.transform().children())
    if (c->gameObject().name() == name) return &c->gameObject();
  return nullptr;
}

// The living enemy with the most others within `radius`, and that count (itself included).
int ThickestKnot(const GameManager& gm, float radius, Vector3& at) {
  int best = 0;
  for (const Ref<GameObject>& a : gm.currentEnemies) {
    if (!Living(a)) continue;
    int n = 0;
    for (const Ref<GameObject>& b : gm.currentEnemies)
      if (Living(b) &&
          (b->transform().position() - a->transform().position()).magnitude() <= radius)
        ++n;
    if (n > best) {
      best = n;
      at = a->transform().position();
    }
  }
  return best;
}

// Living enemies the camera shows, where a finger could point at them.
int VisibleEnemies(const GameManager& gm, const Camera& camera) {
  int n = 0;
  Vector2 p;
  for (const Ref<GameObject>& e : gm.currentEnemies)
    if (Living(e) && ScreenPoint(camera, e->transform().position() + Vector3(0, 0.3f, 0), p)) ++n;
  return n;
}

// The middle of the wave's soldiers, or of the enemies when none stands.
Vector3 FightMiddle(const GameManager& gm) {
  Vector3 sum;
  int n = 0;
  for (const Ref<GameObject>& s : gm.currentSoldiers)
    if (s && s->activeInHierarchy()) {
      sum += s->transform().position();
      ++n;
    }
  if (n == 0)
    for (const Ref<GameObject>& e : gm.currentEnemies)
      if (Living(e)) {
        sum += e->transform().position();
        ++n;
      }
  return n > 0 ? sum / static_cast<float>(n) : Vector3();
}

}  // namespace

bool AutoplayBot::Powerups(GameManager& gm) {
  Camera* camera = gm.cardManager ? gm.cardManager->mainCamera.get() : nullptr;
  const bool gunOn = gm.playerGun && gm.playerGun->activeSelf();
  if (!gunOn && pointer_.held) {
    // The gun ran out or the wave ended under the finger.
    Release(2);
    return true;
  }
  if (!camera || !gm.oneLanded) return false;
  if (gunOn) return AimGun(gm, *camera);
  if (gm.airStone && gm.airStone->activeSelf()) return ThrowStone(gm, *camera);
  if (LayMine(gm, *camera)) return true;
  if (powerupPause_ > 0) {
    --powerupPause_;
    return false;
  }
  return PressPowerupButton(gm);
}

bool AutoplayBot::PressPowerupButton(GameManager& gm) {
  int living = 0;
  for (const Ref<GameObject>& e : gm.currentEnemies) living += Living(e) ? 1 : 0;
  if (living == 0) return false;
  const PowerupData& cfg = GameData::Current().powerups;
  const int design = gm.shadowLevel - 1;
  const bool lastWave = design < 0 || design >= static_cast<int>(gm.waveCountInLevels.size()) ||
                        gm.waveNumber >= gm.waveCountInLevels[design];
  const int spare = gm.coinCount - (lastWave ? 0 : kCardReserve);
  Vector2 at;
  GameObject* panel =
      gm.airArrowBtn ? &gm.airArrowBtn->transform().parent()->gameObject() : nullptr;
  auto press = [&](const char* what) {
    activity_ = what;
    Tap(at);
    powerupPause_ = kPowerupPause;
    return true;
  };
  if (panel && living >= kBarrageCrowd && ButtonPoint(ChildNamed(*panel, "BarrageButton"), at))
    return press("rocket barrage");
  Vector3 knot;
  // The one stone must have landed before another strike is sold.
  const AirStoneManager* strike =
      gm.airStone ? gm.airStone->GetComponent<AirStoneManager>() : nullptr;
  const bool stoneFalling = strike && strike->theStone && strike->theStone->activeSelf();
  if (stoneWave_ != gm.waveNumber) {
    stoneWave_ = gm.waveNumber;
    stonesInWave_ = 0;
  }
  if (!stoneFalling && stonesInWave_ < kStonesPerWave && gm.coinCount >= gm.airStonePrice &&
      ThickestKnot(gm, cfg.stone.impactRadius, knot) >= kStoneKnot &&
      ButtonPoint(gm.airStoneBtn.get(), at)) {
    ++stonesInWave_;
    return press("air stone");
  }
  if (panel && spare >= cfg.mines.price && mineWave_ != gm.waveNumber &&
      ButtonPoint(ChildNamed(*panel, "MineButton"), at)) {
    mineWave_ = gm.waveNumber;
    return press("mine");
  }
  // The gun needs enemies in sight to shoot at.
  const Camera* camera = gm.cardManager ? gm.cardManager->mainCamera.get() : nullptr;
  if (spare >= gm.airArrowPrice && camera && VisibleEnemies(gm, *camera) >= kGunTargets &&
      ButtonPoint(gm.airArrowBtn.get(), at))
    return press("player gun");
  return false;
}

bool AutoplayBot::AimGun(GameManager& gm, const Camera& camera) {
  // The enemy nearest the soldiers, where the shots help most.
  const Vector3 fight = FightMiddle(gm);
  float best = 1e9f;
  Vector2 at;
  bool found = false;
  for (const Ref<GameObject>& e : gm.currentEnemies) {
    if (!Living(e)) continue;
    Vector2 p;
    const Vector3 pos = e->transform().position();
    if (!ScreenPoint(camera, pos + Vector3(0, 0.3f, 0), p)) continue;
    const float d = (pos - fight).magnitude();
    if (d < best) {
      best = d;
      at = p;
      found = true;
    }
  }
  if (!found) {
    if (pointer_.held) Release(2);
    return true;
  }
  activity_ = "gun";
  if (!pointer_.held)
    Press(at);
  else
    MoveTo(at, 2);
  Hold(kGunDwell);
  return true;
}

bool AutoplayBot::ThrowStone(GameManager& gm, const Camera& camera) {
  Vector3 knot;
  Vector2 at;
  if (ThickestKnot(gm, GameData::Current().powerups.stone.impactRadius, knot) == 0 ||
      !ScreenPoint(camera, knot, at))
    at = {Screen::width() * 0.4f, Screen::height() * 0.5f};
  activity_ = "aim the stone";
  // Down, a moment for the marker to follow, and let go.
  Press(at);
  Hold(6);
  Release(3);
  return true;
}

bool AutoplayBot::LayMine(GameManager& gm, const Camera& camera) {
  const MinePowerup* mines = minePowerup_.get();
  if (!mines && gm.airArrowBtn) {
    minePowerup_ = gm.scene().FindObjectOfType<MinePowerup>(true);
    mines = minePowerup_.get();
  }
  if (!mines || mines->shownMarkers() == 0) return false;
  // The marker nearest the enemies' knot, where they will walk.
  Vector3 knot;
  ThickestKnot(gm, 8, knot);
  float best = 1e9f;
  Vector2 at;
  bool found = false;
  for (size_t i = 0; i < mines->places.size() && i < mines->mineParticles.size(); ++i) {
    const Ref<Transform>& m = mines->mineParticles[i];
    if (!m || !m->gameObject().activeSelf()) continue;
    Vector2 p;
    if (!ScreenPoint(camera, m->position(), p)) continue;
    const float d = (m->position() - knot).magnitude();
    if (d < best) {
      best = d;
      at = p;
      found = true;
    }
  }
  if (!found) return false;
  activity_ = "lay a mine";
  Tap(at);
  return true;
}
