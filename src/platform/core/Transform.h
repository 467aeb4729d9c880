#pragma once
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

// Position, rotation and scale in a hierarchy. World values are cached and
// recomputed lazily after any change above them.
class Transform;

// Told when a transform it watches changes (see Transform::AddWatcher).
class TransformWatcher {
 public:
  virtual void WatchedTransformChanged(Transform& t) = 0;
  // The transform has no watcher left while its note was still untaken.
  virtual void WatchedTransformForgotten(Transform& t) = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform : public Component {
 public:
  Transform() = default;

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion r);
  // SetLocalRotation for a rotation already of unit length to rounding, which it keeps as given:
  // the normalise is skipped. For poses built afresh every frame from unit keys, where rounding
  // cannot pile up from one frame to the next and only the picture reads the result.
  void SetUnitLocalRotation(Quaternion r);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  // Asks memory for what setting a local value reads and writes, ahead of the setting: a hint
  // for loops that pose many scattered transforms.
  void PrefetchPose() const {
    __builtin_prefetch(&localPosition_, 1);
    __builtin_prefetch(&children_, 1);
  }

  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  // World scale as a per-axis product up the chain (exact without skewed parents).
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion r);
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion r);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  void Translate(Vector3 delta) { SetPosition(position() + delta); }
  void Rotate(Vector3 eulerDeg) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDeg)); }
  void LookAt(Vector3 worldPoint, Vector3 up = Vector3::up());

  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  const Matrix4x4& localToWorldMatrix() const;

  Transform* parent() const { return parent_; }
  // Keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // Direct child by name, or a path "a/b/c".
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;
  Transform& root();

  // Bumped whenever this transform's world pose may have changed.
  uint64_t version() const;
  // Bumped whenever any transform's world pose may have changed: lets physics
  // queries skip re-reading every collider's transform when nothing moved.
  static uint64_t changeStamp() { return changeStamp_; }
  // Something mirrors this transform elsewhere (a physics world mirrors the transforms that
  // carry its colliders). The watcher hears once of a change to the transform's world pose
  // (its own move or one above it), its parent or its object's layer, and then not again until
  // it takes the note (TakeWatchNote): a mirror re-reads only what changed. All watchers of
  // one transform are the same watcher (one world per scene).
  void AddWatcher(TransformWatcher& watcher) {
    watcher_ = &watcher;
    ++watchers_;
  }
  void RemoveWatcher();
  // Clears the note and brings the world pose up to date, so that the next change is heard.
  void TakeWatchNote() {
    watchNoted_ = false;
    UpdateWorld();
  }
  // Bumped whenever any transform gains, loses or changes its parent: lets caches of
  // "what is above me" stay valid while the tree keeps its shape.
  static uint64_t hierarchyStamp() { return hierarchyStamp_; }

 private:
  friend class GameObject;
  friend class Scene;
  void MarkDirty();
  void NoteWatcher() {
    if (watchers_ && !watchNoted_) {
      watchNoted_ = true;
      watcher_->WatchedTransformChanged(*this);
    }
  }
  void UpdateWorld() const;
  void Detach();

  // What setting a local value reads and writes, side by side: a crowd's rigs write thousands of
  // scattered transforms a frame, and each line they touch comes from memory.
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  mutable bool dirty_ = true;
  // Every child is dirty (and so, by the invariant, everything below): set when a change has
  // been passed down, cleared when a child brings its world pose up to date.
  mutable bool childrenDirty_ = true;
  bool watchNoted_ = false;
  uint32_t watchers_ = 0;
  mutable uint64_t version_ = 1;
  TransformWatcher* watcher_ = nullptr;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;

  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_ = Vector3::one();
  mutable Matrix4x4 matrix_;
  mutable bool matrixStale_ = true;  // matrix_ lags the world pose brought up to date
  static inline uint64_t changeStamp_ = 0;
  static inline uint64_t hierarchyStamp_ = 1;
};
