#include "platform/core/Transform.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/core/GameObject.h"

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0, "no padding");
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A zero scale axis cannot be undone, so that component becomes 0 instead of infinity or NaN.
Vector3 SafeDivide(Vector3 v, Vector3 s) {
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}
}  // namespace

void Transform::MarkDirty() {
  // Invariant: a dirty transform has only dirty descendants, so we may stop early.
  if (dirty_) return;
  dirty_ = true;
  ++version_;
  ++changeStamp_;
  NoteWatcher();
  // Children nobody has read since they were last marked are still dirty: a bone's meshes in a
  // frame that draws nothing are not visited one by one, each a trip to memory.
  if (childrenDirty_) return;
  for (Transform* c : children_) c->MarkDirty();
  childrenDirty_ = true;
}

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  if (parent_) {
    parent_->UpdateWorld();
    worldRotation_ = (parent_->worldRotation_ * localRotation_).normalized();
    worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
    worldPosition_ = parent_->worldPosition_ +
                     parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
  }
  dirty_ = false;
  matrixStale_ = true;
  if (parent_) parent_->childrenDirty_ = false;
}

void Transform::RemoveWatcher() {
  if (watchers_ == 0) return;
  if (--watchers_ > 0) return;
  // The member is cleared before the call, hence the local copy; an untaken note is reported so
  // the watcher can drop it.
  TransformWatcher* w = watcher_;
  watcher_ = nullptr;
  if (watchNoted_) {
    watchNoted_ = false;
    w->WatchedTransformForgotten(*this);
  }
}

uint64_t Transform::version() const {
  // Clearing the dirty flag here lets the next change bump the version again; otherwise a later
  // move would go unnoticed.
  UpdateWorld();
  return version_;
}

// Writing back the value a transform already holds moves nothing: its world pose, version and
// watchers stay as they are, and the subtree below is not walked. An animated rig rewrites every
// bone each frame, most of them unchanged (held keys, finished clips). The test is on the bits,
// so that a zero changing sign still counts as a change.
void Transform::SetLocalPosition(Vector3 p) {
  if (SameBits(localPosition_, p)) return;
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(Quaternion r) {
  const Quaternion n = r.normalized();
  if (SameBits(localRotation_, n)) return;
  localRotation_ = n;
  MarkDirty();
}

void Transform::SetUnitLocalRotation(Quaternion r) {
  if (SameBits(localRotation_, r)) return;
  localRotation_ = r;
  MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
  if (SameBits(localScale_, s)) return;
  localScale_ = s;
  MarkDirty();
}

Vector3 Transform::position() const {
  UpdateWorld();
  return worldPosition_;
}

Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  // Made only when asked for: a frame that moves a crowd reads positions and rotations of many
  // transforms, and the matrices only of those it draws.
  if (matrixStale_) {
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    matrix_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    matrixStale_ = false;
  }
  return matrix_;
}

void Transform::SetPosition(Vector3 p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion r) {
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * r : r);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
  SetPosition(p);
  SetRotation(r);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 up) {
  Vector3 d = worldPoint - position();
  // Within 1e-5 units the direction is meaningless, so the rotation stays as it is.
  if (d.sqrMagnitude() < 1e-10f) return;
  SetRotation(Quaternion::LookRotation(d, up));
}

Vector3 Transform::TransformPoint(Vector3 p) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, p);
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  UpdateWorld();
  return SafeDivide(Quaternion::Inverse(worldRotation_) * (p - worldPosition_), worldScale_);
}

void Transform::Detach() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
  ++hierarchyStamp_;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent && (newParent == this || newParent->IsChildOf(*this))) return;  // no cycles
  // Pose and activity are read while the old parent is still linked, because both depend on it.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  const bool wasActive = gameObject().activeInHierarchy();
  Detach();
  parent_ = newParent;
  ++hierarchyStamp_;
  if (newParent) newParent->children_.push_back(this);
  if (worldPositionStays) {
    if (parent_) {
      localPosition_ = parent_->InverseTransformPoint(wp);
      localRotation_ = (Quaternion::Inverse(parent_->rotation()) * wr).normalized();
      localScale_ = SafeDivide(ws, parent_->lossyScale());
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  // MarkDirty returns at once on a dirty node, so the flag is cleared to make sure children,
  // stamps and watcher are reached.
  dirty_ = false;
  MarkDirty();
  // Moving under an inactive parent (or out from under one) changes activity.
  GameObject& g = gameObject();
  if (!g.pendingActivation_ && !g.destroyed_) {
    const bool nowActive =
        g.activeSelf() && (!parent_ || parent_->gameObject().activeInHierarchy());
    if (nowActive != wasActive) g.ApplyHierarchyActive(nowActive);
  }
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  // Clamped after the removal, so index means the final place: in A, B, C, moving A to 2 gives B,
  // C, A.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

// Walks one name per level and takes the first match without backtracking; an empty path returns
// this transform, a missing name null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

// Also true for the transform itself, since the walk starts at this.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}
