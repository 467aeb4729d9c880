#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class Image;

// A debug panel of object switches: button n shows or hides object n and tints itself red
// while the object is hidden.
class TestCanvas : public Component {
 public:
  std::vector<Ref<GameObject>> objects;
  std::vector<Ref<Image>> btnImages;

  void ObjectState(int n);
};
