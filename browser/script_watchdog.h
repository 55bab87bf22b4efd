#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

namespace ws {

// Interrupts a script engine once a time limit has passed, from a timer
// thread of its own, for as long as the watchdog lives. Leaving the scope
// stops the timer and clears the interruption so the engine runs again.
class ScriptWatchdog {
 public:
  ScriptWatchdog(QJSEngine& engine, std::chrono::milliseconds nLimit);
  ~ScriptWatchdog();
  ScriptWatchdog(const ScriptWatchdog&) = delete;
  ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

  // Whether the limit has passed and the engine was interrupted.
  bool fired() const noexcept { return lFired; }

 private:
  QJSEngine& oEngine;
  std::mutex oMutex;
  std::condition_variable_any oWake;
  std::atomic<bool> lFired = false;
  std::jthread oTimer;  // last: it starts after the members it uses
};

}  // namespace ws
