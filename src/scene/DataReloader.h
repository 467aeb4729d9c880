#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class GameObject;
class Text;

// The designer's loop: F5 reads the data directory again, and so does an edit of one of its
// files (looked for once a second of real time). Good data starts the game scene over with the
// new values, on the level the player is at; bad data is refused with its message on screen,
// and the game goes on with the data it has.
class DataReloader : public Component {
 public:
  static constexpr double kWatchPeriod = 1.0;

  // The refusal notice and its text.
  Ref<GameObject> panel;
  Ref<Text> message;
  // Whether an edit on disk reloads by itself (else only the key does).
  bool watchFiles = true;

  void Start() override;
  void Update() override;

  // Reads the current data's directory again: true when the new data is in use (the scene
  // then reloads at the end of the frame).
  bool Reload();

 private:
  // A file of the data directory as last seen: its path, time of last write and size.
  struct Seen {
    std::string path;
    long long seconds = -1, nanoseconds = 0, size = -1;
  };
  // Looks at the files again, in place and without allocating (a battle's frames allocate
  // nothing); true when one of them changed since the last look.
  bool LookAgain();

  std::vector<Seen> seen_;
  double nextLook_ = 0;
};
