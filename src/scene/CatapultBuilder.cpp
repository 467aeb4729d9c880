/*
 * Assembles the catapult as one object tree and connects it to the match. Base and lever stand
 * still under the root, while a turned mount carries the bucket arm; cup, seats, ball and the
 * point over the rim are children of the arm, so moving that one transform moves them all. The
 * controller is tuned next, and the aiming circle is built after it because its size comes from
 * the controller. The parts are returned in Built, and the seats and the controller are also
 * entered in the GameManager.
 */
#include "scene/CatapultBuilder.h"

#include <memory>
#include <string>

#include "launch/CameraTarget.h"
#include "launch/CatapultController.h"
#include "match/GameManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/CatapultClips.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scene/CardFactory.h"
#include "scene/Layers.h"
#include "scene/MeshPart.h"
#include "scene/UiFactory.h"

namespace {

constexpr Color kTimber = Color::Hex(0xA56A3A);
constexpr Color kDarkTimber = Color::Hex(0x6E4424);
constexpr Color kIron = Color::Hex(0x3E444F);
constexpr Color kRope = Color::Hex(0xD9C48F);

void BuildBase(Scene& scene, Transform& t) {
  auto box = Mesh::RoundedBox(0.08f);
  MeshPart(scene, t, "Deck", box, kTimber, {0, 0.7f, 0.4f}, {3.4f, 0.45f, 5.6f});
  for (float x : {-1.85f, 1.85f})
    for (float z : {-1.6f, 2.4f}) {
      // The cylinders are turned a quarter about z so that their axes lie across the cart. The
      // hub's factor of 1.06 moves it outward on either side, from 1.85 to about 1.96, so it shows
      // on the wheel's outer face.
      MeshPart(scene, t, "Wheel", Mesh::Cylinder(), kDarkTimber, {x, 0.6f, z}, {1.2f, 0.3f, 1.2f},
               {0, 0, 90});
      MeshPart(scene, t, "Hub", Mesh::Cylinder(), kIron, {x * 1.06f, 0.6f, z}, {0.35f, 0.1f, 0.35f},
               {0, 0, 90});
    }
  for (float x : {-1.1f, 1.1f}) {
    MeshPart(scene, t, "Upright", box, kTimber, {x, 1.9f, 0}, {0.35f, 2.2f, 0.55f});
    MeshPart(scene, t, "Brace", box, kDarkTimber, {x, 1.6f, 0.9f}, {0.25f, 1.9f, 0.25f},
             {-35, 0, 0});
  }
  // Takes its height from kPivot, so the axle stays in the arm's turning point if that is moved.
  // The uprights do not follow: they end at 3.0, just above the present 2.6.
  MeshPart(scene, t, "Axle", Mesh::Cylinder(), kIron, {0, CatapultBuilder::kPivot.y, 0},
           {0.3f, 2.8f, 0.3f}, {0, 0, 90});
  MeshPart(scene, t, "Winch", Mesh::Cylinder(), kRope, {0, 1.2f, 2.4f}, {0.45f, 1.8f, 0.45f},
           {0, 0, 90});
}

// The lever the "Active" animation throws forward once the bucket is full.
void BuildLever(Scene& scene, Transform& t) {
  // The node sits at the foot of the stick, which reaches from 0 to 1.1 above it, so turning the
  // node tips the lever about its foot. Its name is the one Build hands to the lever animation.
  GameObject& lever = scene.CreateObject("Lever", &t);
  lever.transform().SetLocalPosition({1.9f, 1.0f, 1.6f});
  MeshPart(scene, lever.transform(), "LeverStick", Mesh::RoundedBox(0.04f), kIron, {0, 0.55f, 0},
           {0.12f, 1.1f, 0.12f});
  MeshPart(scene, lever.transform(), "LeverKnob", Mesh::Sphere(), Color::Hex(0xE5484D),
           {0, 1.12f, 0}, {0.26f, 0.26f, 0.26f});
}

// The arm: a beam from the axle to a square cup that holds five rows of five. In the arm's own
// space +x runs from the axle back towards the board and the cup floor's top is y = 0.
void BuildArm(Scene& scene, Transform& bucket) {
  // The cup is 5 wide around kArmLength = 4.4, so its floor runs from x = 1.9 to 6.9 and the walls
  // stand on those edges. The beam ends at 2.2 and so overlaps the floor by 0.3, leaving no gap.
  auto box = Mesh::RoundedBox(0.06f);
  const float l = CatapultBuilder::kArmLength;
  MeshPart(scene, bucket, "Beam", box, kTimber, {1.0f, -0.2f, 0}, {2.4f, 0.4f, 0.7f});
  MeshPart(scene, bucket, "CupFloor", box, kTimber, {l, -0.15f, 0}, {5.0f, 0.3f, 5.0f});
  MeshPart(scene, bucket, "CupFront", box, kDarkTimber, {l - 2.5f, 0.25f, 0}, {0.16f, 0.6f, 5.0f});
  MeshPart(scene, bucket, "CupBack", box, kDarkTimber, {l + 2.5f, 0.25f, 0}, {0.16f, 0.6f, 5.0f});
  for (float z : {-2.5f, 2.5f})
    MeshPart(scene, bucket, "CupSide", box, kDarkTimber, {l, 0.25f, z}, {5.0f, 0.6f, 0.16f});
  for (float z : {-1.2f, 1.2f})
    MeshPart(scene, bucket, "Band", box, kIron, {l, -0.16f, z}, {5.05f, 0.32f, 0.12f});
}

void BuildAimingInterface(Scene& scene, CatapultController& c, Transform& parent) {
  using UI = UiFactory;
  // Read from the controller, so circleRadius must be set before this call. A radius of 140 gives
  // a cross 280 long inside a ring image of 340.
  const float r = c.circleRadius;
  Image& circle = UI::Panel(scene, parent, "AimingCircle", UI::kBottom, {0, 330},
                            {2 * r + 60, 2 * r + 60}, Color(1, 1, 1, 0.85f), "ring");
  // Neither the circle nor its marks take touches, so a drag that starts on them is not caught by
  // the picture.
  circle.raycastTarget = false;
  Transform& ct = circle.gameObject().transform();
  for (Vector2 size : {Vector2(2 * r, 4), Vector2(4, 2 * r)})
    UI::Panel(scene, ct, "Cross", UI::kCenter, {0, 0}, size, Color(1, 1, 1, 0.35f), "white")
        .raycastTarget = false;
  Image& last = UI::Panel(scene, ct, "LastAim", UI::kCenter, {0, 0}, {40, 40},
                          Color(1, 1, 1, 0.55f), "circle");
  last.raycastTarget = false;
  last.gameObject().SetActive(false);
  Image& dot =
      UI::Panel(scene, ct, "AimingPoint", UI::kCenter, {0, 0}, {58, 58}, UI::kGold, "circle");
  dot.raycastTarget = false;
  // Mind the names: aimingPoint is the moving dot, aimingPointTrans the mark of the last aim.
  c.aimingCircle = &circle.gameObject();
  c.aimingPoint = &RectTransform::Of(dot.gameObject());
  c.aimingPointTrans = &RectTransform::Of(last.gameObject());
  circle.gameObject().SetActive(false);

  // The hint is a sibling of the circle, not a child, so the two can be shown and hidden
  // separately.
  Text& hint = UI::Label(scene, parent, "AimingText", "Drag to aim, let go to launch!", UI::kBottom,
                         {0, 580}, {900, 110}, 60, Color::white());
  hint.gameObject().SetActive(false);
  c.aimingText = &hint.gameObject();
}

}  // namespace

CatapultBuilder::Built CatapultBuilder::Build(Scene& scene, GameManager& gm,
                                              Transform& aimingParent) {
  // Opens a construction block that EndConstruction closes at the bottom. The controller's links
  // are filled in after it is added, so keep all of it inside the block and do not return in
  // between.
  scene.BeginConstruction();
  Built built;
  GameObject& root = scene.CreateObject("Catapult");
  // The root stands on the ground; the pivot's height is added by the mount, which puts the arm's
  // origin exactly at kPivot.
  root.transform().SetPosition({kPivot.x, 0, kPivot.z});
  Transform& t = root.transform();
  BuildBase(scene, t);
  BuildLever(scene, t);

  // The arm's mount turns its space a quarter round, so the arm swings about its own forward
  // axis (the world's x) and throws along the world's +z at no yaw.
  GameObject& mount = scene.CreateObject("ArmMount", &t);
  mount.transform().SetLocalPosition({0, kPivot.y, 0});
  mount.transform().SetLocalEulerAngles({0, 90, 0});
  GameObject& bucket = scene.CreateObject("Bucket", &mount.transform());
  Transform& b = bucket.transform();
  BuildArm(scene, b);
  built.bucket = &b;

  for (int k = 0; k < kSeatRows * kSeatRows; ++k) {
    // Front row (next to the axle) first, left to right as the player sees it.
    const int row = k / kSeatRows, column = k % kSeatRows;
    // Rows run along the arm and columns across it, both centred on the middle seat. Seat 0 is at
    // x = 2.56, z = -1.84; seat 7 is row 1, column 2, at x = 3.48, z = 0. The same k indexes
    // built.seats and, starting from an empty list, gm.bucketPlaces, so a second Build on the same
    // manager would append 25 more places.
    GameObject& seat = scene.CreateObject("Seat " + std::to_string(k), &b);
    seat.transform().SetLocalPosition(
        {kArmLength + (row - 2) * kSeatSpacing, 1.0f, (column - 2) * kSeatSpacing});
    built.seats.push_back(&seat);
    gm.bucketPlaces.emplace_back(seat);
  }
  GameObject& top = scene.CreateObject("BucketTop", &b);
  // Lies 0.7 beyond the back wall at 6.9 and above its upper edge.
  top.transform().SetLocalPosition({kArmLength + 3.2f, 1.4f, 0});
  built.bucketTop = &top.transform();

  // The flight camera's target rides in the middle of the cup, facing the way the arm throws.
  GameObject& ball = scene.CreateObject("Ball", &b);
  ball.SetLayer(Layers::kCatapultBall);
  ball.transform().SetLocalPosition({kArmLength, 0.6f, 0});
  // Undoes the mount's quarter turn, so with the arm at rest the ball's +z is the world's +z.
  ball.transform().SetLocalEulerAngles({0, -90, 0});
  Rigidbody& ballBody = ball.AddComponent<Rigidbody>();
  // Kinematic, so the ball rides with the arm and physics does not move it while it sits in the
  // cup.
  ballBody.isKinematic = true;
  ballBody.mass = 1.0f;
  ballBody.drag = 0;
  // Never spinning, so the camera always chases it from behind.
  ballBody.constraints = RigidbodyConstraints::FreezeRotation;
  ball.AddComponent<SphereCollider>().radius = 0.3f;
  ball.AddComponent<CameraTarget>().bucketParent = &b;
  built.ball = &ballBody;

  static const ControllerPtr leverAnimation = CatapultClips::ArmController("Lever", {55, 0, 0});
  Animator& animator = root.AddComponent<Animator>(leverAnimation);
  CatapultController& c = root.AddComponent<CatapultController>();
  c.bucketT = &b;
  c.theBall = &ballBody;
  c.thsiAniamtor = &animator;
  c.gameManager = &gm;
  c.verticalAngleDeg = 45;
  c.forceMagnitude = 21;
  c.yForceFactor = 0.3f;
  c.rotationSpeed = 5;
  c.xMin = -35;
  c.xMax = 35;
  c.yMin = -15;
  c.yMax = 15;
  // Has to be set before the next call, which sizes the circle from it.
  c.circleRadius = 140;
  BuildAimingInterface(scene, c, aimingParent);
  built.controller = &c;
  gm.catapultController = &c;
  scene.EndConstruction();
  return built;
}
