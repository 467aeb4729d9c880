#pragma once
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Camera;
class GameManager;
class Material;
class MeshRenderer;
class Slider;

// The player's camp on the battlefield. Damage wears its health down as a fraction of the
// whole, shows its bar and flashes it; when nothing is left the base is destroyed and the
// match is lost. A decided match leaves it untouched.
class PlayerBase : public Component {
 public:
  float maxHealth = 10;
  float healthAmount = 1;
  bool isDead = false;
  Ref<Slider> slider;
  Ref<Camera> gameCamera;
  Ref<GameObject> healthCanvas;
  Ref<GameManager> gameManager;
  std::vector<Ref<MeshRenderer>> renderes;
  std::shared_ptr<Material> normalMat;
  std::shared_ptr<Material> whiteMat;
  std::shared_ptr<Material> deadMat;
  float showDelta = 0;

  static constexpr float kFlashTime = 0.1f;
  static constexpr float kShowTime = 4.0f;

  void Awake() override;

  void ReduceHealth(float damage);
  void MatWhite();
  void MatNormal();
  void DeadMat();
  Routine HealthCanvasState();

  std::span<const Callable> Callables() const override;

 private:
  void SetMaterial(const std::shared_ptr<Material>& m);
};
