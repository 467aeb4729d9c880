/*
 * Assembles interface elements on scene objects in layers of helpers: Element places a rectangle,
 * AddImage gives it a picture, and Panel, Icon and Label combine or extend those steps. MakeButton
 * stacks the pieces into a lip, a face above it, and an optional icon and caption on the face.
 * Clicks land on the lip's object, because the face, icon and caption let pointer hits through.
 * The buttons of a scene share one click source, found by name or made when first needed.
 */
#include "scene/UiFactory.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

GameObject& UiFactory::ScreenCanvas(Scene& scene, const std::string& name, int sortingOrder) {
  GameObject& g = scene.CreateObject(name);
  g.SetLayer(5);
  Canvas& c = g.AddComponent<Canvas>();
  c.renderMode = RenderMode::ScreenSpace;
  c.sortingOrder = sortingOrder;
  return g;
}

// Both anchors are the same point, so the size delta is the element's real size and does not
// follow the parent's. The position places the pivot relative to that anchor.
GameObject& UiFactory::Element(Scene& scene, Transform& parent, const std::string& name,
                               Vector2 anchor, Vector2 position, Vector2 size, Vector2 pivot) {
  GameObject& g = scene.CreateObject(name, &parent);
  g.SetLayer(5);
  RectTransform& r = RectTransform::Of(g);
  r.SetAnchors(anchor, anchor);
  r.SetPivot(pivot);
  r.SetSizeDelta(size);
  r.SetAnchoredPosition(position);
  return g;
}

GameObject& UiFactory::Fill(Scene& scene, Transform& parent, const std::string& name) {
  GameObject& g = scene.CreateObject(name, &parent);
  g.SetLayer(5);
  RectTransform& r = RectTransform::Of(g);
  // With the anchors on opposite corners the size delta is measured against the parent, so zero
  // means exactly the parent's size, also after it changes.
  r.SetAnchors({0, 0}, {1, 1});
  r.SetSizeDelta({0, 0});
  r.SetAnchoredPosition({0, 0});
  return g;
}

Image& UiFactory::AddImage(GameObject& target, Color color, std::string_view sprite) {
  Image& img = target.AddComponent<Image>();
  img.color = color;
  if (!sprite.empty()) img.SetSprite(sprite);
  // Only the rounded sprite is sliced, which keeps its corners in shape however far a panel is
  // stretched.
  if (sprite == "rounded") img.type = ImageType::Sliced;
  return img;
}

Image& UiFactory::Panel(Scene& scene, Transform& parent, const std::string& name, Vector2 anchor,
                        Vector2 position, Vector2 size, Color color, std::string_view sprite) {
  return AddImage(Element(scene, parent, name, anchor, position, size), color, sprite);
}

Image& UiFactory::Icon(Scene& scene, Transform& parent, const std::string& name,
                       std::string_view sprite, Vector2 position, Vector2 size, Color color,
                       Vector2 anchor) {
  Image& img = AddImage(Element(scene, parent, name, anchor, position, size), color, sprite);
  img.preserveAspect = true;
  // An icon must not catch the pointer, or it would take the clicks meant for the button below it.
  img.raycastTarget = false;
  return img;
}

Text& UiFactory::Label(Scene& scene, Transform& parent, const std::string& name,
                       const std::string& text, Vector2 anchor, Vector2 position, Vector2 size,
                       float fontSize, Color color, TextAnchor alignment, bool outline) {
  GameObject& g = Element(scene, parent, name, anchor, position, size);
  Text& t = g.AddComponent<Text>(text);
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = alignment;
  t.bold = true;
  t.bestFit = true;
  // Text that does not fit may shrink to half the asked size, so 64 goes no lower than 32.
  t.bestFitMinSize = fontSize * 0.5f;
  t.raycastTarget = false;
  if (outline) {
    Outline& o = g.AddComponent<Outline>();
    o.effectColor = kInk.WithAlpha(0.75f);
    o.effectDistance = {3, -3};
  }
  return t;
}

AudioSource& UiFactory::ClickSource(Scene& scene) {
  static constexpr const char* kName = "InterfaceSounds";
  if (GameObject* g = scene.Find(kName))
    if (AudioSource* s = g->GetComponent<AudioSource>()) return *s;
  AudioSource& s = scene.CreateObject(kName).AddComponent<AudioSource>();
  s.clip = SoundLibrary::Get("button_click");
  return s;
}

Button& UiFactory::MakeButton(Scene& scene, Transform& parent, const std::string& name,
                              Vector2 anchor, Vector2 position, Vector2 size, Color face, Color lip,
                              std::string_view icon, const std::string& caption,
                              float captionSize) {
  GameObject& g = Element(scene, parent, name, anchor, position, size);
  // The lip is the button's own picture, the face sits on it a little higher.
  AddImage(g, lip);
  Image& faceImage =
      Panel(scene, g.transform(), "Face", kCenter, {0, 7}, {size.x, size.y - 14}, face);
  faceImage.raycastTarget = false;
  Button& b = g.AddComponent<Button>();
  // The click comes from one source of the scene's own: a button that hides its panel would
  // cut a click of its own short.
  Ref<AudioSource> click = &ClickSource(scene);
  // The handle is captured by value and checked at each click, since the listener may outlive the
  // source.
  b.onClick.AddListener([click] {
    if (click) click->PlayOneShot(click->clip);
  });
  const float iconSize = size.y * 0.56f;
  float textX = 0;
  if (!icon.empty()) {
    // Alone, the icon is centred; with a caption it starts 26 from the left edge. At 400 x 200 it
    // is 112 wide, centred at -118, and spans -174 to -62.
    const float x = caption.empty() ? 0 : -size.x * 0.5f + iconSize * 0.5f + 26;
    Icon(scene, faceImage.gameObject().transform(), "Icon", icon, {x, 0}, {iconSize, iconSize},
         icon == "coin" ? kGold : Color::white());
    if (!caption.empty()) textX = (iconSize + 10) * 0.5f;
  }
  if (!caption.empty()) {
    // Between the icon and the far edge with room to spare on both sides; a long caption
    // shrinks rather than touching the edge.
    const float width = size.x - (icon.empty() ? 60 : iconSize + 58);
    Text& text = Label(scene, faceImage.gameObject().transform(), "Caption", caption, kCenter,
                       {textX, 0}, {width, size.y - 30}, captionSize, Color::white());
    text.bestFit = true;
    text.bestFitMinSize = captionSize * 0.5f;
  }
  return b;
}
