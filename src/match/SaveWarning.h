#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class GameObject;

// Shows the player that progress could not be saved: while the store's last flush has failed,
// the warning panel is on screen. The unsaved values stay in the store and the next flush
// point tries them again; once one succeeds the panel goes away.
class SaveWarning : public Component {
 public:
  Ref<GameObject> panel;

  void Update() override;
};
