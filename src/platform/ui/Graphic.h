#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

class RectTransform;
struct UiElement;

// Something an interface element draws: the base of Image and Text. The
// interface pass lays the tree out, then calls Draw with the element's place
// on screen; presses hit the top-most graphic that is a raycast target.
class Graphic : public Component {
 public:
  Graphic();
  ~Graphic() override;

  Color color = Color::white();
  // Whether presses stop at this graphic (an invisible image still blocks).
  bool raycastTarget = true;

  RectTransform& rectTransform() const;

  virtual void Draw(const UiElement& element) const = 0;
  // Inside the element's rectangle (exact for rotated and scaled elements).
  virtual bool Raycast(const UiElement& element, Vector2 screenPoint) const;

 protected:
  Ref<RectTransform> home_;
  // The colour after the tint of pressed or dimmed controls above it.
  static Color Tinted(Color c, const UiElement& element);
};
