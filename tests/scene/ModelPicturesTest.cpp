// The interface's pictures of the game's own models: each unit kind's soldier and each
// power-up's object, rendered into the sprite atlas under a real GL context (SDL's offscreen
// driver), and where the game scene shows them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GameSceneHarness.h"
#include "platform/app/SdlHost.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAtlas.h"
#include "scene/ModelPictures.h"
#include "scene/UnitKinds.h"
#include "support/NeedsGl.h"

namespace {

// A picture's texels, premultiplied, so the colour of its clear texels never counts.
std::vector<int> Texels(const Sprite& s) {
  int x, y, w, h;
  SpriteAtlas::PixelRegion(s, x, y, w, h);
  const std::vector<uint8_t>& atlas = SpriteAtlas::Pixels();
  std::vector<int> out;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const uint8_t* p = &atlas[(static_cast<size_t>(y + j) * SpriteAtlas::kWidth + x + i) * 4];
      for (int c = 0; c < 3; ++c) out.push_back(p[c] * p[3] / 255);
      out.push_back(p[3]);
    }
  return out;
}

// The share of texels a model covers.
float Covered(const std::vector<int>& t) {
  int n = 0;
  for (size_t i = 3; i < t.size(); i += 4) n += t[i] > 128;
  return static_cast<float>(n) / (t.size() / 4);
}

// The share of texels that differ plainly between two pictures.
float Differing(const std::vector<int>& a, const std::vector<int>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    int most = 0;
    for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(a[i + c] - b[i + c]));
    n += most > 40;
  }
  return static_cast<float>(n) / (a.size() / 4);
}

// The first object called `name` at or below `t`.
Transform* Below(Transform& t, const std::string& name) {
  if (t.gameObject().name() == name) return &t;
  for (Transform* c : t.children())
    if (Transform* f = Below(*c, name)) return f;
  return nullptr;
}

// The game scene headless as everywhere else, with a GL window beside it whose renderer draws
// the pictures.
class ModelPicturesTest : public GameSceneHarness {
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
    GameSceneHarness::SetUp();
    ModelPictures::Render(host->renderer());
  }
  void TearDown() override {
    GameSceneHarness::TearDown();
    host.reset();
    Screen::SetSize(720, 1280);
  }

  // The picture a button of the match interface shows.
  const Sprite* IconOf(const std::string& button) {
    Transform* icon = Below(Find(button).transform(), "Icon");
    return icon ? icon->gameObject().GetComponent<Image>()->sprite : nullptr;
  }

  std::unique_ptr<SdlHost> host;
};

TEST_F(ModelPicturesTest, EveryUnitKindsPictureShowsAModelAndNoOtherKindsPicture) {
  std::vector<std::vector<int>> pictures;
  for (const UnitKind& kind : UnitKinds::All()) {
    ASSERT_TRUE(SpriteAtlas::IsPicture(kind.face.icon)) << kind.name;
    const Sprite* s = Sprite::Get(kind.face.icon);
    ASSERT_NE(s, nullptr) << kind.name;
    pictures.push_back(Texels(*s));
    // A figure with its weapon covers a good part of its square, and not all of it.
    EXPECT_GT(Covered(pictures.back()), 0.08f) << kind.name;
    EXPECT_LT(Covered(pictures.back()), 0.8f) << kind.name;
  }
  for (size_t a = 0; a < pictures.size(); ++a)
    for (size_t b = a + 1; b < pictures.size(); ++b)
      EXPECT_GT(Differing(pictures[a], pictures[b]), 0.02f)
          << UnitKinds::All()[a].name << " and " << UnitKinds::All()[b].name;
}

// A window draws the pictures after its first frame without waiting for the GPU: each comes
// out as the one drawn at once.
TEST_F(ModelPicturesTest, PicturesDrawnLaterAreThoseDrawnAtOnce) {
  std::vector<std::string> names;
  for (const UnitKind& kind : UnitKinds::All()) names.push_back(kind.face.icon);
  for (int i = 0; i < ModelPictures::kPowerupCount; ++i)
    names.push_back(ModelPictures::PowerupPicture(static_cast<ModelPictures::Powerup>(i)));
  std::map<std::string, std::vector<int>> atOnce;
  for (const std::string& n : names) atOnce[n] = Texels(*Sprite::Get(n));
  // Cleared, so what is seen below is what the later drawing put there.
  for (const std::string& n : names)
    ASSERT_TRUE(SpriteAtlas::SetPicture(
        n, std::vector<uint8_t>(SpriteAtlas::kSpriteSize * SpriteAtlas::kSpriteSize * 4, 0)));
  ModelPictures::Forget();
  int calls = 0;
  while (ModelPictures::RenderLater(host->renderer()) && calls < 10000) ++calls;
  EXPECT_GE(calls, static_cast<int>(names.size())) << "more than one picture a call";
  for (const std::string& n : names) EXPECT_EQ(Texels(*Sprite::Get(n)), atOnce[n]) << n;
  EXPECT_FALSE(ModelPictures::RenderLater(host->renderer()));
  EXPECT_EQ(ModelPictures::Render(host->renderer()), 0) << "every picture is there";
}

TEST_F(ModelPicturesTest, EachPowerupButtonShowsItsOwnObjectAndNoOtherButtonsIcon) {
  StartAt(8);
  const std::map<std::string, ModelPictures::Powerup> buttons = {
      {"AirArrowButton", ModelPictures::Powerup::Gun},
      {"AirStoneButton", ModelPictures::Powerup::Stone},
      {"MineButton", ModelPictures::Powerup::Mine},
      {"BarrageButton", ModelPictures::Powerup::Rocket}};
  std::map<std::string, std::vector<int>> pictures;
  for (const auto& [name, which] : buttons) {
    const Sprite* icon = IconOf(name);
    ASSERT_NE(icon, nullptr) << name;
    EXPECT_EQ(icon, Sprite::Get(ModelPictures::PowerupPicture(which))) << name;
    pictures[name] = Texels(*icon);
    EXPECT_GT(Covered(pictures[name]), 0.05f) << name;
  }
  for (auto a = pictures.begin(); a != pictures.end(); ++a)
    for (auto b = std::next(a); b != pictures.end(); ++b)
      EXPECT_GT(Differing(a->second, b->second), 0.05f) << a->first << " and " << b->first;
  // Nothing else on the screen wears a power-up's picture (the fast-forward button, the
  // menus' buttons) but the upgrade slot of the same power-up.
  std::map<std::string, const Sprite*> sameThing;
  for (const auto& card : data().progression.powerupCards)
    sameThing["Slot " + card.name] = Sprite::Get(card.icon);
  for (Button* other : scene().FindObjectsOfType<Button>(true)) {
    const std::string name = other->gameObject().name();
    if (buttons.count(name)) continue;
    Transform* icon = Below(other->transform(), "Icon");
    if (!icon) continue;
    const Sprite* s = icon->gameObject().GetComponent<Image>()->sprite;
    if (sameThing.count(name) && sameThing[name] == s) continue;
    for (const auto& [button, which] : buttons)
      EXPECT_NE(s, IconOf(button)) << name << " wears the icon of " << button;
  }
}

// Headless: the game names the pictures, which the renderer fills where it exists.
class HeadlessPictures : public GameSceneHarness {};

// The power-up cards of the upgrade pages show the power-ups' pictures, each its own.
TEST_F(HeadlessPictures, EveryPowerupCardOfTheUpgradePagesShowsAPowerupsOwnPicture) {
  std::set<std::string> shown;
  for (const auto& card : data().progression.powerupCards) {
    EXPECT_TRUE(SpriteAtlas::IsPicture(card.icon)) << card.name << " shows " << card.icon;
    EXPECT_TRUE(shown.insert(card.icon).second) << card.name << " shares " << card.icon;
  }
}

TEST_F(HeadlessPictures, EveryDealtCardShowsItsOwnUnitsPicture) {
  StartAt(2);
  Tap(Find("PlayButton"));
  Seconds(0.8f);
  std::vector<GameObject*> hand = Hand();
  ASSERT_FALSE(hand.empty());
  for (GameObject* card : hand) {
    const int type = card->GetComponent<CardState>()->cardType;
    Transform* unit = card->transform().Find("Unit");
    ASSERT_NE(unit, nullptr) << card->name();
    const Sprite* shown = unit->gameObject().GetComponent<Image>()->sprite;
    ASSERT_NE(shown, nullptr) << card->name();
    EXPECT_EQ(shown, Sprite::Get(ModelPictures::UnitPicture(type))) << card->name();
    EXPECT_EQ(shown, Sprite::Get(UnitKinds::Of(type)->face.icon)) << card->name();
    for (const UnitKind& other : UnitKinds::All()) {
      if (other.type == type) continue;
      EXPECT_NE(shown, Sprite::Get(other.face.icon)) << card->name() << " shows " << other.name;
    }
  }
}

}  // namespace
