#pragma once
#include <string>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/ui/TextLayout.h"

class Scene;
class Transform;
class GameObject;
class Image;
class Text;
class AudioSource;
class Button;

// The game's interface kit: flat rounded panels, bold labels with a soft outline, chunky
// buttons with a darker lip. Positions are canvas units from the anchor point of the parent
// (the 1080 x 1920 portrait reference); every element is anchored to one point of its parent.
class UiFactory {
 public:
  static constexpr Color kGold = Color::Hex(0xFFC83A);
  static constexpr Color kGoldText = Color::Hex(0xFFD95A);
  static constexpr Color kGem = Color::Hex(0xB06CFF);
  static constexpr Color kGreen = Color::Hex(0x4CC35A);
  static constexpr Color kGreenLip = Color::Hex(0x2E8B3A);
  static constexpr Color kRed = Color::Hex(0xE5484D);
  static constexpr Color kRedLip = Color::Hex(0xA3262B);
  static constexpr Color kBlue = Color::Hex(0x3B82F6);
  static constexpr Color kBlueLip = Color::Hex(0x1E4FB0);
  static constexpr Color kInk = Color::Hex(0x1C2A4A);
  static constexpr Color kPanel = Color(0.07f, 0.1f, 0.18f, 0.72f);

  // Anchor points of a parent rectangle.
  static constexpr Vector2 kCenter{0.5f, 0.5f};
  static constexpr Vector2 kTop{0.5f, 1};
  static constexpr Vector2 kBottom{0.5f, 0};
  static constexpr Vector2 kTopLeft{0, 1};
  static constexpr Vector2 kTopRight{1, 1};
  static constexpr Vector2 kBottomLeft{0, 0};
  static constexpr Vector2 kBottomRight{1, 0};

  static GameObject& ScreenCanvas(Scene& scene, const std::string& name, int sortingOrder);
  static GameObject& Element(Scene& scene, Transform& parent, const std::string& name,
                             Vector2 anchor, Vector2 position, Vector2 size,
                             Vector2 pivot = kCenter);
  // Covers the whole parent.
  static GameObject& Fill(Scene& scene, Transform& parent, const std::string& name);
  static Image& AddImage(GameObject& target, Color color, std::string_view sprite = "rounded");
  static Image& Panel(Scene& scene, Transform& parent, const std::string& name, Vector2 anchor,
                      Vector2 position, Vector2 size, Color color,
                      std::string_view sprite = "rounded");
  static Image& Icon(Scene& scene, Transform& parent, const std::string& name,
                     std::string_view sprite, Vector2 position, Vector2 size, Color color,
                     Vector2 anchor = kCenter);
  static Text& Label(Scene& scene, Transform& parent, const std::string& name,
                     const std::string& text, Vector2 anchor, Vector2 position, Vector2 size,
                     float fontSize, Color color, TextAnchor alignment = TextAnchor::MiddleCenter,
                     bool outline = true);
  // A button with a darker lip under its face, an optional icon and an optional caption.
  // The scene's source of button clicks, made on first use.
  static AudioSource& ClickSource(Scene& scene);
  static Button& MakeButton(Scene& scene, Transform& parent, const std::string& name,
                            Vector2 anchor, Vector2 position, Vector2 size, Color face, Color lip,
                            std::string_view icon = {}, const std::string& caption = {},
                            float captionSize = 64);
};
