/*
 * Compares each data file's write time and size with a remembered snapshot, and loads the data
 * again when one differs or F5 is pressed. Start lists the files and takes the first snapshot,
 * which Update then checks once per period. Both triggers end in Reload, which restarts the active
 * scene or shows the error.
 */
#include "scene/DataReloader.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/SceneParts.h"
#include "platform/ui/Text.h"
#include "scene/GameData.h"

void DataReloader::Start() {
  if (!watchFiles) return;
  // The files are listed once, the level designs in levels/ with them; each look then asks only
  // about them.
  std::error_code ec;
  // With an error code passed in, a directory that can't be read ends the walk instead of
  // throwing.
  for (std::filesystem::recursive_directory_iterator it(GameData::CurrentDirectory(), ec), end;
       !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) seen_.push_back({it->path().string()});
  std::sort(seen_.begin(), seen_.end(),
            [](const Seen& a, const Seen& b) { return a.path < b.path; });
  // Fresh entries hold size -1, so this look finds existing files changed; its result is dropped,
  // or start-up would reload.
  LookAgain();
  nextLook_ = Time::unscaledTime() + kWatchPeriod;
}

void DataReloader::Update() {
  if (Input::GetKeyDown(KeyCode::F5)) {
    Reload();
    return;
  }
  if (!watchFiles || Time::unscaledTime() < nextLook_) return;
  nextLook_ = Time::unscaledTime() + kWatchPeriod;
  // A refused edit is not tried again until the files change once more.
  if (LookAgain()) Reload();
}

bool DataReloader::Reload() {
  std::string error;
  if (!GameData::Use(GameData::CurrentDirectory(), &error)) {
    Debug::LogWarning("data not reloaded: " + error);
    Write(message, "Data not reloaded, the game goes on with the old values:\n" + error);
    Show(panel, true);
    return false;
  }
  Debug::Log("legion: data reloaded from " + GameData::CurrentDirectory());
  SceneManager::LoadScene(SceneManager::ActiveSceneIndex());
  return true;
}

bool DataReloader::LookAgain() {
  bool changed = false;
  for (Seen& file : seen_) {
    struct stat st;
    // A deleted file thus counts as one change, say size 812 to -1, and its return as another.
    long long seconds = -1, nanoseconds = 0, size = -1;  // gone, or not readable
    if (::stat(file.path.c_str(), &st) == 0) {
      seconds = st.st_mtim.tv_sec;
      nanoseconds = st.st_mtim.tv_nsec;
      size = st.st_size;
    }
    if (seconds == file.seconds && nanoseconds == file.nanoseconds && size == file.size) continue;
    // No early exit: files saved together are all recorded in one look and cause one reload.
    changed = true;
    file.seconds = seconds;
    file.nanoseconds = nanoseconds;
    file.size = size;
  }
  return changed;
}
