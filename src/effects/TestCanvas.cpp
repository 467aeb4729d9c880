/*
 * Flips one object by index and colours the matching button, if there is one.
 */
#include "effects/TestCanvas.h"

#include "platform/ui/Image.h"

void TestCanvas::ObjectState(int n) {
  if (n < 0 || n >= static_cast<int>(objects.size()) || !objects[n]) return;
  Image* image = n < static_cast<int>(btnImages.size()) ? btnImages[n].get() : nullptr;
  // An object under an inactive parent counts as hidden here, so it takes the other branch.
  if (objects[n]->activeInHierarchy()) {
    objects[n]->SetActive(false);
    if (image) image->color = Color(1, 0, 0, 1);
  } else {
    objects[n]->SetActive(true);
    if (image) image->color = Color(1, 1, 1, 1);
  }
}
