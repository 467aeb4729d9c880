#include "platform/core/Routine.h"

#include "platform/core/Scene.h"

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (p.parent) {
    if (p.task) p.task->leaf = p.parent;
    return p.parent;
  }
  if (p.task) p.task->done = true;
  return std::noop_coroutine();
}

void Routine::WaitAwaiter::await_suspend(Handle h) noexcept {
  RoutineTask* task = h.promise().task;
  if (!task) return;
  task->leaf = h;
  task->scene->OnWait(*task, kind, seconds);
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  promise_type& c = child.promise();
  c.parent = parent;
  c.task = parent.promise().task;
  if (c.task) c.task->leaf = child;
  return child;
}
