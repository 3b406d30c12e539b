#pragma once
// The one way a long command reaches the event loop.
//
// yieldToEvents() is called once per item (file, folder, grid row). It is
// cheap: pending events are processed only when about 15 ms have passed
// since the last time they were, so input, repaint and the stop button stay
// live while a scan of many thousands of items costs a few hundred passes.
//
// Before events are processed, registered flushers run (the report grid
// hands its batch of new rows to the view, the item counter catches up).
// A hook, when set, runs on every call after the flushers; tests use it to
// act at an exact item.

#include <functional>

namespace eventyield {

void yieldToEvents();
// Processes pending events now, whatever the interval (after flushing).
void yieldNow();
// While a command waits on work done by another thread (a folder being
// read), the window is served at the usual interval. Waiting is not an
// item: the hook does not run.
void keepAlive();

using Hook = std::function<void()>;
void setHook(Hook hook);
void clearHook();

// Flushers are keyed by owner so a window can remove its own.
void addFlusher(const void *owner, std::function<void()> flush);
void removeFlusher(const void *owner);
void flushAll();

// Interval between event passes, in milliseconds (15 by default).
void setIntervalMs(int ms);
// Number of event passes made so far (for measurements).
long long passes();

} // namespace eventyield
