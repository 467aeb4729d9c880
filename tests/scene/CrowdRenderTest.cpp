// A crowd of the game's own enemy figures, drawn at a phone's 720 x 1280 under a real GL
// context (SDL's offscreen driver): its draw calls and triangles stay within a phone's frame
// because far figures are drawn and shadowed from their stand-ins, and without the stand-ins
// the same crowd costs far more.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/SdlHost.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LodGroup.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "scene/EnemyDummy.h"
#include "support/NeedsGl.h"

namespace {

class CrowdRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlHost::Options o;
    o.width = o.height = 64;
    o.sizeGiven = true;
    o.vsync = false;
    host = std::make_unique<SdlHost>(o);
    std::string error;
    if (!host->Open(error)) NO_GL_HERE("no GL window here: " << error);
    Time::Reset();
    Physics::ResetLayerCollisions();
    RenderSettings::Reset();
    Screen::SetSize(720, 1280);
    scene = std::make_unique<Scene>(3);
    scene->BeginConstruction();
    // The battle's view: from behind and above the player's line, down over the field.
    GameObject& eye = scene->CreateObject("Main");
    eye.SetTag("MainCamera");
    eye.transform().SetPosition({0, 16, -14});
    eye.transform().LookAt({0, 0, 14});
    eye.AddComponent<Camera>();
    GameObject& sun = scene->CreateObject("Sun");
    sun.transform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>();
    GameObject& ground = scene->CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 40});
    ground.transform().SetLocalScale({200, 1, 200});
    ground.AddComponent<MeshRenderer>(Mesh::Box(), Material::Create(Color::Hex(0xE9A06A)));
    scene->EndConstruction();
    // A formation of 600, forty wide, from the front line to far up the field.
    const Template enemy = EnemyDummy::Recipe({});
    for (int i = 0; i < 600; ++i)
      scene->Instantiate(enemy, {-30 + 1.5f * (i % 40), 1, 2 + 2.0f * (i / 40)},
                         Quaternion::Euler(0, 180, 0));
    Time::BeginFrame(1.0f / 60.0f);
    scene->RunFrame();
  }
  void TearDown() override {
    scene.reset();
    host.reset();
    RenderSettings::Reset();
    Physics::ResetLayerCollisions();
    Screen::SetSize(720, 1280);
  }
  Renderer::Stats Draw() {
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(host->renderer().RenderPicture(*scene, 720, 1280, rgba));
    return host->renderer().stats();
  }

  std::unique_ptr<SdlHost> host;
  std::unique_ptr<Scene> scene;
};

TEST_F(CrowdRenderTest, ACrowdStaysWithinAPhonesFrameAndTheStandInsMakeTheDifference) {
  const Renderer::Stats crowd = Draw();
  EXPECT_LE(crowd.drawCalls, 60);
  EXPECT_LE(crowd.triangles, 300000);
  EXPECT_GT(crowd.shadowCasters, 0);

  // The same crowd with every figure drawn whole at any size.
  int groups = 0;
  for (MeshRenderer* r : scene->FindObjectsOfType<MeshRenderer>())
    if (LodGroup* g = r->lodGroup.get(); g && g->enabled()) {
      g->SetEnabled(false);
      ++groups;
    }
  EXPECT_EQ(groups, 600);
  const Renderer::Stats whole = Draw();
  EXPECT_GT(whole.triangles, crowd.triangles * 3 / 2);
  EXPECT_GT(whole.shadowTriangles, crowd.shadowTriangles * 2);
  EXPECT_GT(whole.instances, crowd.instances * 3 / 2);
}

}  // namespace
