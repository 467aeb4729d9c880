#pragma once

// In the browser the progress store sits in memory over IndexedDB, which keeps only what is
// written back to it. After each successful Save the store asks for that write-back, and the
// frame loop holds the game until it has finished, so a reload or a closed tab finds exactly
// the saved progress. Outside the browser every call does nothing.
namespace BrowserStorage {
// Starts writing the persistent folder back to IndexedDB (again after the current write
// when one is under way).
void Persist();
// True while a write-back asked for is not finished.
bool Persisting();
// Write-backs that failed since the start; the browser console tells why.
int FailedCount();
// Called from the page's script when a write-back ends.
void Finished(bool ok);
}  // namespace BrowserStorage
