/*
 * Forwards static calls to whichever store is current, adding only a range clamp for reads that
 * ask for one.
 */
#include "platform/store/PlayerPrefs.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

#include "platform/core/PrintableText.h"
#include "platform/store/ProgressStore.h"

namespace {
// Borrowed, not owned: whoever sets it must keep the store alive until another store or null
// replaces it.
ProgressStore* gStore = nullptr;
std::unique_ptr<ProgressStore> gFallback;
// The keys whose value was told to be out of range, for the store in use.
std::set<std::string, std::less<>> gToldKeys;
}  // namespace

void PlayerPrefs::SetStore(ProgressStore* store) {
  // Setting the same store again keeps the told keys, so its warnings are not repeated.
  if (store != gStore) gToldKeys.clear();
  gStore = store;
}

ProgressStore& PlayerPrefs::Store() {
  if (gStore) return *gStore;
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
int PlayerPrefs::GetIntInRange(const std::string& key, int lowest, int highest, int missing) {
  const ProgressStore& store = Store();
  if (!store.HasKey(key)) return missing;
  const int value = store.GetInt(key);
  // Needs lowest <= highest. With 0 to 5, a stored 9 comes back as 5; insert reports true only for
  // the key's first time, so later reads clamp silently. The missing value is returned unclamped.
  const int kept = std::clamp(value, lowest, highest);
  if (kept != value && gToldKeys.insert(key).second)
    std::fprintf(
        stderr, "legion: %s: '%s' holds %d, outside %d to %d: played as %d\n",
        store.Path().empty() ? "progress store in memory" : PrintableText(store.Path()).c_str(),
        PrintableText(key).c_str(), value, lowest, highest, kept);
  return kept;
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
  Store().SetInt(key, value);
}
void PlayerPrefs::Save() {
  Store().Save();
}
