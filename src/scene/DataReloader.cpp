#include "scene/DataReloader.h"

#include <algorithm>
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
  stamps_ = Look();
  nextLook_ = Time::unscaledTime() + kWatchPeriod;
}

void DataReloader::Update() {
  if (Input::GetKeyDown(KeyCode::F5)) {
    Reload();
    return;
  }
  if (!watchFiles || Time::unscaledTime() < nextLook_) return;
  nextLook_ = Time::unscaledTime() + kWatchPeriod;
  Stamps now = Look();
  if (now == stamps_) return;
  // A refused edit is not tried again until the files change once more.
  stamps_ = std::move(now);
  Reload();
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

DataReloader::Stamps DataReloader::Look() {
  Stamps stamps;
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::directory_iterator it(GameData::CurrentDirectory(), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code timeError;
    const fs::file_time_type written = it->last_write_time(timeError);
    if (!timeError) stamps.emplace_back(it->path().filename().string(), written);
  }
  std::sort(stamps.begin(), stamps.end());
  return stamps;
}
