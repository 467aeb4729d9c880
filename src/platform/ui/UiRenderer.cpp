#include "platform/ui/UiRenderer.h"

#include "platform/render/Draw2D.h"
#include "platform/ui/DebugOverlay.h"
#include "platform/ui/Graphic.h"

void UiRenderer::DrawAll(Scene& scene) {
  tree_.Build(scene);
  // One clip at a time, already intersected down the tree, so nothing depends
  // on how the drawing layer nests clips.
  bool clipping = false;
  Rect clip;
  for (const UiElement& e : tree_.elements()) {
    if (e.clipped != clipping || (e.clipped && !(e.clip == clip))) {
      if (clipping) Draw2D::PopClip();
      clipping = e.clipped;
      clip = e.clip;
      if (clipping) Draw2D::PushClip(clip);
    }
    if (e.clipped && (e.clip.width <= 0 || e.clip.height <= 0)) continue;
    e.graphic->Draw(e);
  }
  if (clipping) Draw2D::PopClip();
  DebugOverlay::Draw();
}
