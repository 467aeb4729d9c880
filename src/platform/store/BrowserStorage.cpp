#include "platform/store/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
bool writing = false;
bool again = false;
int failures = 0;

void Start() {
  writing = true;
#ifdef __EMSCRIPTEN__
  EM_ASM({
    FS.syncfs(
        false, function(err) {
          if (err) console.error('legion: cannot keep progress in IndexedDB: ' + err);
          _BrowserStorageFinished(err ? 0 : 1);
        });
  });
#else
  writing = false;
#endif
}
}  // namespace

namespace BrowserStorage {
void Persist() {
  if (writing)
    again = true;  // this Save's rows may have missed the write under way
  else
    Start();
}
bool Persisting() {
  return writing;
}
int FailedCount() {
  return failures;
}
void Finished(bool ok) {
  writing = false;
  if (!ok) ++failures;
  if (again || !ok) {
    // A failed write-back is tried again: the game stays held until the saved rows are kept.
    again = false;
    Start();
  }
}
}  // namespace BrowserStorage

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE void BrowserStorageFinished(int ok) {
  BrowserStorage::Finished(ok != 0);
}
#endif
