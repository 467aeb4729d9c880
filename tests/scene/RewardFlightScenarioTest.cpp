// The reward pictures of the menu: after a win they rise from the reward amounts and fly into
// the wallet, each going out where the wallet is drawn, on every phone shape.
#include <cmath>
#include <string>
#include <vector>

#include "GameSceneHarness.h"
#include "effects/RandomItem.h"
#include "meta/MenuController.h"

namespace {

struct ScreenCase {
  int width, height;
};

class RewardFlight : public GameSceneHarness, public testing::WithParamInterface<ScreenCase> {
 protected:
  MenuController& menu() { return *gm().menuController; }
};

TEST_P(RewardFlight, EveryPictureReachesTheWalletAndGoesOut) {
  Screen::SetSize(GetParam().width, GetParam().height);
  // A store left by a won level 1 whose new card was already announced: the effect plays now.
  store->SetInt("currentLevel", 2);
  store->SetInt("gemCount", 10);
  store->SetInt("moneyCount", 100);
  store->SetInt("checkReward", 1);
  store->SetInt("newCard", 0);
  store->Save();
  engine->LoadScene(1);
  Frame();
  std::vector<Ref<GameObject>> pictures = menu().randomMoneys;
  pictures.insert(pictures.end(), menu().randomGems.begin(), menu().randomGems.end());
  ASSERT_FALSE(pictures.empty());
  bool flew = false;
  for (int f = 0; f < 300; ++f) {
    Frame();
    for (const Ref<GameObject>& p : pictures) flew = flew || p->activeSelf();
  }
  EXPECT_TRUE(flew);
  for (const Ref<GameObject>& p : pictures) {
    EXPECT_FALSE(p->activeSelf()) << p->name() << " stayed on screen";
    // It went out where the wallet is drawn, not short of it.
    const Rect wallet = RectTransform::Of(*p->GetComponent<RandomItem>()->target).WorldRect();
    const Vector2 at = RectTransform::Of(*p).WorldRect().center();
    EXPECT_LT((at - wallet.center()).magnitude(), 2.0f) << p->name();
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, RewardFlight,
                         testing::Values(ScreenCase{720, 1280}, ScreenCase{1080, 1920},
                                         ScreenCase{1080, 2400}, ScreenCase{480, 854},
                                         ScreenCase{1200, 1600}, ScreenCase{583, 1036},
                                         ScreenCase{405, 720}, ScreenCase{397, 706}),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
