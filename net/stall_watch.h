#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

namespace ws {

// The stall rule of the transport policy, one clock for both stacks: from the
// start on, every stretch of one window must bring at least the floor's bytes
// of the reply. So a silent server and a trickling one end alike, and a
// transfer that moves keeps going however long it takes.
class StallWatch {
 public:
  using Clock = std::chrono::steady_clock;

  StallWatch(std::chrono::milliseconds nWindow, std::uint64_t nFloorBytes,
             Clock::time_point tStart = Clock::now());

  // nTotal: every reply byte received so far.
  void progress(std::uint64_t nTotal, Clock::time_point tNow = Clock::now());
  // True once the last window brought fewer bytes than the floor.
  bool stalled(Clock::time_point tNow = Clock::now());
  std::chrono::milliseconds window() const { return nWindow; }

 private:
  std::chrono::milliseconds nWindow;
  std::uint64_t nFloorBytes;
  Clock::time_point tStart;
  std::uint64_t nTotal = 0;
  // (time, total) samples of the last window, oldest first; the oldest one
  // is the total at the window's start.
  std::deque<std::pair<Clock::time_point, std::uint64_t>> aSamples;
};

}  // namespace ws
