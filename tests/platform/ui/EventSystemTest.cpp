#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/Text.h"

namespace {

class EventSystemTest : public testing::Test, public UiFixture {};

// A game component that listens to the pointer through the handler interfaces.
class PointerLog : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  explicit PointerLog(std::vector<std::string>* log) : log_(log) {}
  void OnPointerDown(PointerEventData&) override { log_->push_back("down"); }
  void OnPointerUp(PointerEventData&) override { log_->push_back("up"); }
  void OnPointerClick(PointerEventData&) override { log_->push_back("click"); }
  void OnBeginDrag(PointerEventData&) override { log_->push_back("begin"); }
  void OnDrag(PointerEventData& e) override {
    log_->push_back("drag");
    lastDragAt = e.position;
  }
  void OnEndDrag(PointerEventData&) override { log_->push_back("end"); }
  Vector2 lastDragAt;

 private:
  std::vector<std::string>* log_;
};

TEST_F(EventSystemTest, TheTopMostOfOverlappingButtonsGetsTheClick) {
  int below = 0, above = 0;
  Button& first = MakeButton("below", {0, 0}, {400, 200}, &below);
  MakeButton("above", {100, 0}, {400, 200}, &above);  // a later sibling draws on top
  script.Tap({600, 960});                             // inside both
  RunScript();
  EXPECT_EQ(above, 1);
  EXPECT_EQ(below, 0);

  // Where only the lower one is, it gets it.
  script.Tap({360, 960});
  RunScript();
  EXPECT_EQ(below, 1);

  // Moving it last in the hierarchy puts it on top.
  first.transform().SetSiblingIndex(5);
  script.Tap({600, 960});
  RunScript();
  EXPECT_EQ(below, 2);
  EXPECT_EQ(above, 1);
}

TEST_F(EventSystemTest, HigherSortingOrderCanvasWinsOverHierarchyOrder) {
  int base = 0, popup = 0;
  GameObject& popupCanvas = scene.CreateObject("popupCanvas");
  popupCanvas.AddComponent<Canvas>().sortingOrder = 10;
  MakeButton("popup", {0, 0}, {300, 300}, &popup, &popupCanvas.transform());
  // Created later (and so later in the hierarchy), but on the lower canvas.
  GameObject& baseCanvas = scene.CreateObject("baseCanvas");
  baseCanvas.AddComponent<Canvas>().sortingOrder = 0;
  MakeButton("base", {0, 0}, {300, 300}, &base, &baseCanvas.transform());
  script.Tap({540, 960});
  RunScript();
  EXPECT_EQ(popup, 1);
  EXPECT_EQ(base, 0);
}

TEST_F(EventSystemTest, ANonInteractableButtonDoesNotClickAndStillCoversWhatIsBelow) {
  int below = 0, dimmed = 0, presses = 0;
  MakeButton("below", {0, 0}, {400, 200}, &below);
  Button& b = MakeButton("dimmed", {0, 0}, {400, 200}, &dimmed);
  b.onPress.AddListener([&] { ++presses; });
  b.SetInteractable(false);
  script.Tap({540, 960});
  RunScript();
  EXPECT_EQ(dimmed, 0);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  // The dimmed look comes from the control, the image keeps its own colour.
  EXPECT_LT(b.currentTint().a, 1.0f);
  EXPECT_EQ(b.GetComponent<Image>()->color, Color::white());

  b.SetInteractable(true);
  script.Tap({540, 960});
  RunScript();
  EXPECT_EQ(dimmed, 1);
}

TEST_F(EventSystemTest, ClickNeedsReleaseOnTheSameButton) {
  int clicks = 0, presses = 0;
  Button& b = MakeButton("b", {0, 0}, {400, 200}, &clicks);
  b.onPress.AddListener([&] { ++presses; });

  // Press, slide off, release outside: pressed but no click.
  script.Press({540, 960}).MoveTo({540, 1300}).Release();
  RunScript();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b.isPressed());

  // Slide off and back on before releasing: a click.
  script.Press({540, 960}).MoveTo({540, 1300}).MoveTo({560, 970}).Release();
  RunScript();
  EXPECT_EQ(clicks, 1);

  // A press that starts outside and ends on the button is not a click either.
  script.Press({540, 1300}).MoveTo({540, 960}).Release();
  RunScript();
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, OnPressFiresWhenTheFingerGoesDown) {
  int clicks = 0, presses = 0;
  Button& b = MakeButton("b", {0, 0}, {400, 200}, &clicks);
  b.onPress.AddListener([&] { ++presses; });
  script.Press({540, 960});
  Step();
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(b.isPressed());
  Step(2);  // the press look settles while held
  EXPECT_LT(b.currentScale(), 1.0f);
  script.Release();
  Step();
  EXPECT_EQ(clicks, 1);
  Step();
  EXPECT_FLOAT_EQ(b.currentScale(), 1.0f);
}

TEST_F(EventSystemTest, RaycastTargetFalseLetsPressesThrough) {
  int clicks = 0;
  MakeButton("b", {0, 0}, {400, 200}, &clicks);
  GameObject& cover = Element("cover", {0, 0}, {1000, 1000});
  Image& glass = cover.AddComponent<Image>();
  glass.color = Color(1, 1, 1, 0.3f);
  script.Tap({540, 960});
  RunScript();
  EXPECT_EQ(clicks, 0);  // the cover takes it

  glass.raycastTarget = false;
  script.Tap({540, 960});
  RunScript();
  EXPECT_EQ(clicks, 1);

  // Labels are not targets unless asked: a label over the button lets presses through.
  GameObject& label = Element("label", {0, 0}, {400, 200});
  Text& t = label.AddComponent<Text>("Play");
  script.Tap({540, 960});
  RunScript();
  EXPECT_EQ(clicks, 2);
  t.raycastTarget = true;
  script.Tap({540, 960});
  RunScript();
  EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, SelectionIsKeptUntilAPressElsewhere) {
  MakeButton("a", {-300, 0}, {200, 200}, nullptr);
  Button& b = MakeButton("b", {300, 0}, {200, 200}, nullptr);
  script.Tap({840, 960});
  RunScript();
  EXPECT_EQ(events->currentSelectedGameObject(), &b.gameObject());
  Step(5);
  EXPECT_EQ(events->currentSelectedGameObject(), &b.gameObject());

  // A press on empty space (the board) clears the selection.
  script.Press({540, 300});
  Step();
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
  script.Release();
  RunScript();

  events->SetSelectedGameObject(&b.gameObject());
  EXPECT_EQ(events->currentSelectedGameObject(), &b.gameObject());
  script.Tap({240, 960});
  RunScript();
  EXPECT_EQ(events->currentSelectedGameObject()->name(), "a");
}

TEST_F(EventSystemTest, HandlerComponentsGetEventsFromTheirChildren) {
  std::vector<std::string> log;
  GameObject& card = Element("card", {0, 0}, {300, 300});
  PointerLog& handler = card.AddComponent<PointerLog>(&log);
  GameObject& face = Element("face", {0, 0}, {300, 300}, &card.transform());
  face.AddComponent<Image>();  // the only raycast target: events go up to the card

  script.Tap({540, 960});
  RunScript();
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));

  log.clear();
  script.Drag({540, 960}, {540, 1060}, 10);
  RunScript();
  // Drags begin past the threshold; the object dragging is the one pressed, so
  // the press survives and the release over it still clicks.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log.front(), "down");
  EXPECT_EQ(log[1], "begin");
  EXPECT_EQ(log[log.size() - 3], "up");
  EXPECT_EQ(log[log.size() - 2], "click");
  EXPECT_EQ(log[log.size() - 1], "end");
  EXPECT_EQ(handler.lastDragAt, Vector2(540, 1060));
}

TEST_F(EventSystemTest, AButtonGoneDuringThePressIsNotClicked) {
  int clicks = 0;
  Button& b = MakeButton("b", {0, 0}, {400, 200}, &clicks);
  script.Press({540, 960});
  Step();
  scene.Destroy(b.gameObject());
  Step();
  script.Release();
  RunScript();
  EXPECT_EQ(clicks, 0);

  // Hidden while pressed: the same.
  Button& c = MakeButton("c", {0, 0}, {400, 200}, &clicks);
  script.Press({540, 960});
  Step();
  c.gameObject().SetActive(false);
  script.Release();
  RunScript();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(c.isPressed());
}

TEST_F(EventSystemTest, TurnedElementsAreHitInsideTheirTurnedRectangle) {
  GameObject& bar = Element("bar", {0, 0}, {600, 40});
  bar.AddComponent<Image>();
  bar.transform().SetLocalEulerAngles({0, 0, 45});
  Step();
  EXPECT_EQ(events->RaycastAt({540 + 150, 960 + 150}), &bar);     // along the turned bar
  EXPECT_EQ(events->RaycastAt({540 + 150, 960 - 150}), nullptr);  // inside its bounds only
}

TEST_F(EventSystemTest, PointerOverInterfaceIsReportedForTargetsOnly) {
  GameObject& panel = Element("panel", {0, -600}, {1080, 700});
  panel.AddComponent<Image>();
  GameObject& hud = Element("hud", {0, 800}, {400, 100});
  hud.AddComponent<Text>("Coins 100");
  Step();
  Input::SetPointer({540, 200}, false);
  EXPECT_TRUE(events->IsPointerOverGameObject());
  Input::SetPointer({540, 1760}, false);  // over the label only
  EXPECT_FALSE(events->IsPointerOverGameObject());
  Input::SetPointer({540, 960}, false);
  EXPECT_FALSE(events->IsPointerOverGameObject());
  Input::SetPointer({540, 200}, false);
  Step();
  EXPECT_TRUE(events->IsPointerOverGameObject());
  panel.SetActive(false);
  Step();
  EXPECT_EQ(Input::mousePosition(), Vector2(540, 200));
  EXPECT_FALSE(events->IsPointerOverGameObject());
}

}  // namespace
