#pragma once
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class AudioManager;

// A second music or effects switch (on the pause curtain): it flips the scene's AudioManager,
// which keeps the mixer and the store, and shows the state that manager holds whenever it is
// on screen, whichever switch changed it last.
class SoundSwitchView : public Component {
 public:
  bool music = true;
  Ref<GameObject> onIcon;
  Ref<GameObject> offIcon;
  Ref<AudioManager> audioManager;

  void OnEnable() override;
  void Update() override;
  void Flip();

 private:
  AudioManager* Audio();
  void Refresh();
};
