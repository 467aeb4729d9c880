#include "scene/BaseAlarmBuilder.h"

#include "enemies/BaseAlarm.h"
#include "enemies/PlayerBase.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scene/CameraRigBuilder.h"
#include "scene/UiFactory.h"

using UI = UiFactory;

GameObject& BuildBaseAlarm(Scene& scene, PlayerBase& base) {
  // Over the match's canvas, under the menu's.
  GameObject& canvas = UI::ScreenCanvas(scene, "BaseAlarm", 15);
  // Under the minimap's square, clear of the top bar's counters and of the minimap itself,
  // both of which a player still reads while the base is under attack.
  constexpr float kHeight = 150;
  const float top = CameraRigBuilder::kMinimapTop + CameraRigBuilder::kMinimapSize + 20;
  Image& panel =
      UI::Panel(scene, canvas.transform(), "BaseAlarmPanel", UI::kTop, {0, -(top + kHeight * 0.5f)},
                {640, kHeight}, Color(0.55f, 0.06f, 0.08f, 0.9f));
  // It only tells: presses go through to the board and the buttons below.
  panel.raycastTarget = false;
  Transform& p = panel.gameObject().transform();
  Text& text = UI::Label(scene, p, "BaseAlarmText", "BASE UNDER ATTACK!", UI::kTop, {0, -45},
                         {620, 70}, 52, Color::white());
  text.raycastTarget = false;
  GameObject& track = UI::Element(scene, p, "BaseBar", UI::kBottom, {0, 38}, {560, 34});
  UI::AddImage(track, Color(0.05f, 0.07f, 0.12f, 0.9f), "white").raycastTarget = false;
  GameObject& area = UI::Fill(scene, track.transform(), "FillArea");
  RectTransform::Of(area).SetSizeDelta({-8, -8});
  GameObject& fill = UI::Fill(scene, area.transform(), "Fill");
  UI::AddImage(fill, Color::Hex(0x4CD964), "white").raycastTarget = false;
  Slider& bar = track.AddComponent<Slider>();
  bar.fillRect = &RectTransform::Of(fill);
  bar.SetValueWithoutNotify(1);
  BaseAlarm& alarm = panel.gameObject().AddComponent<BaseAlarm>();
  alarm.base = &base;
  alarm.bar = &bar;
  alarm.banner = &panel;
  panel.gameObject().SetActive(false);
  return panel.gameObject();
}
