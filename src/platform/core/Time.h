#pragma once

// The game clock. One per process: it survives scene loads, like the time scale
// the game sets. Scaled time drives waits, delayed calls and fixed steps.
class Time {
 public:
  static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static double time() { return inFixedStep_ ? fixedTime_ : time_; }
  static double unscaledTime() { return unscaledTime_; }
  static double fixedTime() { return fixedTime_; }
  static float timeScale() { return timeScale_; }
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static int frameCount() { return frameCount_; }
  static int targetFrameRate() { return targetFrameRate_; }
  static bool inFixedStep() { return inFixedStep_; }

  static void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  static void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt < 0 ? 0 : dt; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // Longest frame the clock admits; slower frames run the game in slow motion.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  // Host side: start a frame of the given real duration; returns the scaled delta.
  static void BeginFrame(float realDt);
  static void SetInFixedStep(bool v) { inFixedStep_ = v; }
  static void AdvanceFixedTime() { fixedTime_ += fixedDeltaTime_; }
  static void Reset();

 private:
  static inline float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1,
                      fixedDeltaTime_ = 0.02f;
  static inline double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
  static inline int frameCount_ = 0, targetFrameRate_ = -1;
  static inline bool inFixedStep_ = false;
};
