/*
 * Sets up the match camera and the minimap camera. Build creates empty marker objects for the
 * views, adds a CameraHolder to the main camera's parent and hands it those markers with the ball
 * and the bucket, then links the holder back into the catapult and the game manager. BuildMinimap
 * adds a second, orthographic camera; its screen rectangle and its interface frame come from the
 * same size and margin constants, so that picture and frame line up.
 */
#include "scene/CameraRigBuilder.h"

#include "launch/CamCam.h"
#include "launch/CameraHolder.h"
#include "launch/CameraMinimap.h"
#include "launch/CatapultController.h"
#include "match/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "scene/UiFactory.h"

CameraHolder& CameraRigBuilder::Build(Scene& scene, GameManager& gm, const Parts& p) {
  scene.BeginConstruction();
  // The main camera and its parent are required; the catapult may be null, and then only its link
  // back to the holder is left out.
  Transform& rig = *p.mainCamera->transform().parent();
  GameObject& views = scene.CreateObject("CameraViews");
  GameObject& board = scene.CreateObject("PuzzleView", &views.transform());
  board.transform().SetPosition(p.boardPosition);
  board.transform().SetEulerAngles(p.boardEuler);
  GameObject& bucketView = scene.CreateObject("BucketView", &views.transform());
  bucketView.transform().SetPosition(kBucketViewPosition);
  bucketView.transform().SetEulerAngles(kBucketViewEuler);
  GameObject& gate = scene.CreateObject("CameraGate", &views.transform());
  gate.transform().SetPosition({0, 0, kGateZ});

  CameraHolder& holder = rig.gameObject().AddComponent<CameraHolder>();
  holder.cameraGatePos = &gate.transform();
  holder.theBall = p.ball;
  holder.landOffset = kLandOffset;
  holder.gameManager = &gm;
  holder.catapultController = p.catapult;
  holder.bucketView = &bucketView.transform();
  holder.puzzleView = &board.transform();
  holder.bucket = p.bucket;
  if (p.catapult) p.catapult->cameraHolder = &holder;
  gm.cameraHolder = &holder;

  CamCam& placement = p.mainCamera->gameObject().AddComponent<CamCam>();
  // This cameraHolder is the rig's Transform, not the CameraHolder component added above.
  placement.cameraHolder = &rig;
  placement.cameraStatesParent = p.startPoses;
  scene.EndConstruction();
  return holder;
}

Camera& CameraRigBuilder::BuildMinimap(Scene& scene, Transform& target, Transform* frameParent) {
  scene.BeginConstruction();
  GameObject& g = scene.CreateObject("MinimapCamera");
  g.transform().SetPosition({target.position().x, kMinimapHeight, target.position().z});
  g.transform().SetEulerAngles({90, 0, 0});
  Camera& cam = g.AddComponent<Camera>();
  cam.orthographic = true;
  // Half the height of the view: the minimap shows 36 world units from top to bottom.
  cam.orthographicSize = kMinimapHalfView;
  cam.clearDepthOnly = true;
  cam.drawSky = false;
  cam.farClipPlane = 200;
  // Over the match camera (depth 0), under the menu camera, which covers the whole screen
  // while the menu shows.
  cam.depth = kMinimapDepth;
  // A square in the top-right corner, where the interface frames it.
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float s = Canvas::ScreenScaleFactor();
  // The rectangle is in fractions of the screen, from the bottom-left. At 1080 by 1920 with a
  // scale of 1, x is (1080 - 320) / 1080 = 0.70, y is (1920 - 475) / 1920 = 0.75, and the size is
  // 0.28 by 0.16. A screen with no size yet would divide by zero, so the rectangle is then left
  // alone.
  if (w > 0 && h > 0) {
    const float size = kMinimapSize * s;
    cam.rect = Rect((w - (kMinimapMargin + kMinimapSize) * s) / w,
                    (h - (kMinimapTop + kMinimapSize) * s) / h, size / w, size / h);
  }
  g.AddComponent<CameraMinimap>().target = &target;

  if (frameParent) {
    // Measured from the top-right corner to the middle of the same square: -(20 + 150) = -170 and
    // -(175 + 150) = -325.
    const Vector2 centre{-(kMinimapMargin + kMinimapSize * 0.5f),
                         -(kMinimapTop + kMinimapSize * 0.5f)};
    GameObject& frame =
        UiFactory::Element(scene, *frameParent, "MinimapFrame", UiFactory::kTopRight, centre,
                           {kMinimapSize, kMinimapSize});
    // First among the interface's children, so the win, lose and warning panels cover it
    // as they cover the minimap's picture.
    frame.transform().SetSiblingIndex(0);
    // Four bars centred on the square's edges. Each is 308 long, so with a thickness of 8 they
    // meet and fill the corners.
    const float e = 8, half = kMinimapSize * 0.5f;
    const struct {
      Vector2 at, size;
    } edges[] = {{{0, half}, {kMinimapSize + e, e}},
                 {{0, -half}, {kMinimapSize + e, e}},
                 {{half, 0}, {e, kMinimapSize + e}},
                 {{-half, 0}, {e, kMinimapSize + e}}};
    for (const auto& edge : edges)
      UiFactory::Panel(scene, frame.transform(), "Edge", UiFactory::kCenter, edge.at, edge.size,
                       UiFactory::kInk, "white")
          .raycastTarget = false;
  }
  scene.EndConstruction();
  return cam;
}
