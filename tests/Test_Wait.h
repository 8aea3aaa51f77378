#pragma once
// Waiting in a test for what another thread, process or peer does. A test's
// verdict never depends on how long that takes: it waits as long as needed,
// and a watchdog far above what any wait takes on a loaded machine or in a
// sanitizer build only stops a wait that would hang (the test then fails
// on what it was waiting for, instead of ctest killing it).
#include <chrono>
#include <thread>

constexpr std::chrono::milliseconds kTestWatchdog{60000};
constexpr int kTestWatchdogMs = int(kTestWatchdog.count());

// Runs poll (the frame loop's work, or nothing) until done() holds: true,
// or false once the watchdog has run out.
template <class Done, class Poll>
bool PollUntil(Done done, Poll poll, std::chrono::milliseconds watchdog = kTestWatchdog) {
  const auto end = std::chrono::steady_clock::now() + watchdog;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    poll();
  }
  return true;
}

// Sleeps a little between looks until done() holds (false after the watchdog).
template <class Done>
bool WaitUntil(Done done, std::chrono::milliseconds watchdog = kTestWatchdog) {
  return PollUntil(done, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, watchdog);
}
