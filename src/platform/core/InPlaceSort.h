#pragma once
#include <utility>

// A stable sort that never allocates (std::stable_sort takes a buffer from the heap), for the
// short lists that frame code orders every frame: cameras, bursts, root canvases. Insertion
// sort: linear on lists that are already nearly in order, which these mostly are.
template <class It, class Less>
void InPlaceStableSort(It first, It last, Less less) {
  if (first == last) return;
  for (It i = first + 1; i != last; ++i) {
    auto value = std::move(*i);
    It j = i;
    while (j != first && less(value, *(j - 1))) {
      *j = std::move(*(j - 1));
      --j;
    }
    *j = std::move(value);
  }
}
