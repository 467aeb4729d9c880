/*
 * Forwards the game's progress calls to one current store, chosen anew on each call.
 */
#include "platform/store/PlayerPrefs.h"

#include <memory>

#include "platform/store/ProgressStore.h"

namespace {
// Not owned: the caller of SetStore must keep the store alive while it is set.
ProgressStore* gStore = nullptr;
std::unique_ptr<ProgressStore> gFallback;
}  // namespace

void PlayerPrefs::SetStore(ProgressStore* store) {
  gStore = store;
}

ProgressStore& PlayerPrefs::Store() {
  if (gStore) return *gStore;
  // Created on first need and then kept, so later calls without a set store see the same values.
  if (!gFallback) gFallback = ProgressStore::OpenInMemory();
  return *gFallback;
}

bool PlayerPrefs::HasKey(const std::string& key) {
  return Store().HasKey(key);
}
int PlayerPrefs::GetInt(const std::string& key) {
  return Store().GetInt(key);
}
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return Store().GetInt(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
  Store().SetInt(key, value);
}
void PlayerPrefs::Save() {
  Store().Save();
}
