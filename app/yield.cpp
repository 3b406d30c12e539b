/*
 * Keeps one process-wide State, started on first use, holding a clock, the last event pass's time,
 * the interval, a pass count, a hook and the flusher list. A pass runs every flusher, processes
 * pending events and records its time. yieldToEvents and keepAlive pass only when none has been
 * made yet or the interval has elapsed; yieldNow always passes.
 */
#include "app/yield.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <utility>
#include <vector>

namespace eventyield {
namespace {
struct State {
    QElapsedTimer clock;
    // -1 means no pass yet, so the first call passes at once.
    qint64 lastPassNs = -1;
    qint64 intervalNs = 15'000'000;
    long long passes = 0;
    Hook hook;
    std::vector<std::pair<const void *, std::function<void()>>> flushers;
};

State &state()
{
    static State s;
    if (!s.clock.isValid())
        s.clock.start();
    return s;
}

void pass(State &s)
{
    flushAll();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    s.lastPassNs = s.clock.nsecsElapsed();
    ++s.passes;
}
} // namespace

void yieldToEvents()
{
    State &s = state();
    if (s.hook) {
        // With a hook set, flushers run on every call, so the hook sees the view and counter up to
        // date.
        flushAll();
        // Copy: the hook may clear itself.
        Hook hook = s.hook;
        hook();
    }
    if (s.lastPassNs < 0 || s.clock.nsecsElapsed() - s.lastPassNs >= s.intervalNs)
        pass(s);
}

void keepAlive()
{
    State &s = state();
    if (s.lastPassNs < 0 || s.clock.nsecsElapsed() - s.lastPassNs >= s.intervalNs)
        pass(s);
}

void yieldNow()
{
    pass(state());
}

void setHook(Hook hook)
{
    state().hook = std::move(hook);
}

void clearHook()
{
    state().hook = nullptr;
}

void addFlusher(const void *owner, std::function<void()> flush)
{
    state().flushers.emplace_back(owner, std::move(flush));
}

void removeFlusher(const void *owner)
{
    auto &f = state().flushers;
    std::erase_if(f, [owner](const auto &p) { return p.first == owner; });
}

void flushAll()
{
    // Index loop: a flusher may not add or remove flushers, but be safe
    // against it anyway.
    auto &f = state().flushers;
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i].second();
}

void setIntervalMs(int ms)
{
    state().intervalNs = qint64(ms) * 1'000'000;
}

long long passes()
{
    return state().passes;
}

} // namespace eventyield
