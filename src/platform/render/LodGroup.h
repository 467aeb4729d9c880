#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"

class MeshRenderer;

// Draws a whole figure with fewer parts as it gets small on screen: each of its renderers
// belongs to some of the group's levels (level 0 the finest), and every camera draws the
// group at the level its height in the camera's pixels calls for. A renderer's own mesh still
// picks its tessellation by itself; this drops and swaps whole parts, which the meshes cannot
// (a crowd of figures of twenty parts each costs its instances even when every part is a box).
class LodGroup : public Component {
 public:
  static constexpr int kMaxLevels = 8;
  static constexpr uint8_t kAllLevels = 0xFF;

  // Below switchHeights[i] pixels tall on screen the group is drawn at level i + 1; falling.
  std::vector<float> switchHeights;
  // The figure's height along its own up axis, its breadth across, and its middle, in the
  // object's own units. Its size on screen is its height as the camera sees it, foreshortened
  // by how far the camera looks along the up axis, and never less than its breadth: seen from
  // straight above (the minimap) a standing figure shows its shoulders, not its height.
  float height = 2.0f;
  float breadth = 0.0f;
  Vector3 localCenter;
  // How many times the renderer's detail tolerance the parts of each level may stray from
  // their true shapes (level 0 first; a level not listed takes 1): a stand-in that leaves out
  // parts a few pixels across need not draw the rest of itself finer than that.
  std::vector<float> toleranceScales;
  // The levels of the renderers found under the object at Start that nobody added.
  uint8_t remainingLevels = kAllLevels;
  // Of those, the ones less than this share of the figure's height across at their widest
  // join only the first of remainingLevels: a club's studs or a sword's pommel, gone from a
  // stand-in that has no fists to hold them either.
  float smallPartShare = 0.0f;
  // And the ones less than this share leave the last of remainingLevels: a far stand-in keeps
  // a weapon's blade or a shield's face, not its guard, boss or the horns of a helmet.
  float minorPartShare = 0.0f;

  // `renderer` is drawn only at the levels of `levels` (bit i: level i).
  void Add(MeshRenderer& renderer, uint8_t levels);
  // Every renderer under the object not in a group yet joins at `levels`.
  void AddRemaining(uint8_t levels);
  // The level for a figure `pixels` tall on screen.
  int LevelFor(float pixels) const;
  // toleranceScales' entry for `level`.
  float ToleranceScale(int level) const;
  // How many of the object's units the figure spans on screen when the camera looks along
  // `viewDir` (unit length) and the figure's up axis is `up` (its length the object's scale).
  float SizeAcross(Vector3 up, Vector3 viewDir) const;
  // The level the renderer draws the group at in its current pass.
  int drawLevel() const { return drawLevel_; }

  void Start() override;

 private:
  friend class Renderer;
  // Chosen once per pass, by the first of the group's parts the pass meets.
  int drawLevel_ = 0;
  uint64_t drawPass_ = 0;
};
