/*
 * Judges a transfer by how far its byte total rose within the last window: progress() queues each
 * new total with its time, and stalled() compares the newest with the one the window began with.
 */
#include "net/stall_watch.h"

namespace ws {

StallWatch::StallWatch(std::chrono::milliseconds nWindowIn, std::uint64_t nFloorBytesIn,
                       Clock::time_point tStartIn)
    : nWindow(nWindowIn), nFloorBytes(nFloorBytesIn), tStart(tStartIn) {
  aSamples.emplace_back(tStart, 0);
}

void StallWatch::progress(std::uint64_t nTotalIn, Clock::time_point tNow) {
  if (nTotalIn <= nTotal) return;
  nTotal = nTotalIn;
  aSamples.emplace_back(tNow, nTotal);
}

bool StallWatch::stalled(Clock::time_point tNow) {
  if (tNow - tStart < nWindow) return false;
  const Clock::time_point tWindowStart = tNow - nWindow;
  // Keep the last sample at or before the window's start: the total then.
  while (aSamples.size() > 1 && aSamples[1].first <= tWindowStart)
    aSamples.pop_front();
  // With a floor of 1024, 5000 bytes then and 5900 now make 900: stalled.
  return nTotal - aSamples.front().second < nFloorBytes;
}

}  // namespace ws
