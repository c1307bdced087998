// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/CallbackMap.h"
#include "services/Callbacks.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Taskel::CallbackMap;
using Scope = Taskel::ScopeTrackedFunctions::FunctionScope<void()>;

namespace
{
// Two identifiers for the tests alone; nothing listens to second in the fixture tests, and no
// listener triggered by first may respond to it.
const juce::Identifier first { "first" };
const juce::Identifier second { "second" };

/** A map and a log of which listener was called, in order. */
class CallbackMapTest : public ::testing::Test
{
protected:
    // The closure captures this, so the fixture must outlive every trigger that can reach it. Each
    // label is appended to log when called, and the tests compare the call order against log.
    void listen (Scope& scope, const juce::Identifier& id, const std::string& label)
    {
        callbacks.add (id, &scope, [this, label] { log.push_back (label); });
    }

    CallbackMap<void()> callbacks;
    std::vector<std::string> log;
};
} // namespace

TEST (Callbacks, EachIdentifierReachesOnlyItsOwnListeners)
{
    // Two constants with one text would be one event: a trigger of either
    // would reach the listeners of both. Each group shares one map.
    const std::vector<const juce::Identifier*> global {
        &Callbacks::Global::arrangement, &Callbacks::Global::resize, &Callbacks::Global::collapse,
        &Callbacks::Global::expand, &Callbacks::Global::analyticsSent, &Callbacks::Global::goToHome,
        &Callbacks::Global::goToImport, &Callbacks::Global::goToExport, &Callbacks::Global::goToAbout,
    };

    std::vector<const juce::Identifier*> local {
        &Callbacks::Local::collapsed, &Callbacks::Local::muteCurtain, &Callbacks::Local::beatResolution,
        &Callbacks::Local::smoothing, &Callbacks::Local::reloadBlocks,
    };

    // reloadBlock is a range of identifiers; each of them joins the local group by address.
    for (const auto& id : Callbacks::Local::reloadBlock)
        local.push_back (&id);

    using Group = std::vector<const juce::Identifier*>;

    // The cast gives both pointers one type, since global is const and local is not, so the braced
    // list can deduce a single element type.
    for (const Group* group : { &global, static_cast<const Group*> (&local) })
    {
        CallbackMap<void()> map;
        Scope scope;
        std::vector<std::size_t> heard;

        for (std::size_t i = 0; i < group->size(); ++i)
        {
            // The index is streamed so a failing check names the entry.
            EXPECT_TRUE ((*group)[i]->isValid()) << i;
            // Listener i records only its own index, so a trigger that reaches two listeners shows
            // up as a list of two.
            map.add (*(*group)[i], &scope, [&heard, i] { heard.push_back (i); });
        }

        for (std::size_t i = 0; i < group->size(); ++i)
        {
            heard.clear();
            map.trigger (*(*group)[i]);
            EXPECT_EQ (heard, std::vector<std::size_t> { i }) << (*group)[i]->toString();
        }
    }
}

// Only first has a listener, so triggering second or a global identifier must call nothing.
TEST_F (CallbackMapTest, TriggeringAnIdentifierNobodyRegisteredDoesNothing)
{
    Scope scope;
    listen (scope, first, "first");

    callbacks.trigger (second);
    callbacks.trigger (Callbacks::Global::arrangement);

    EXPECT_TRUE (log.empty());
}

TEST_F (CallbackMapTest, ScopesAreCalledInOrderOfTheirFirstRegistration)
{
    // Each step registers one listener: {scope index, identifier, label}.
    struct Step { int scope; const juce::Identifier* id; const char* label; };
    struct Case { std::vector<Step> steps; std::vector<std::string> expected; };

    // Listeners run grouped by scope. Case three gives a1, a2, b because scope 0 came first. Case
    // four gives b, a because scope 0's earlier registration was under second, and order is kept
    // per identifier. Case five drops b, which listens to second.
    const Case cases[] = {
        { { { 0, &first, "a1" }, { 0, &first, "a2" } }, { "a1", "a2" } },
        { { { 1, &first, "b" }, { 0, &first, "a" } }, { "b", "a" } },
        { { { 0, &first, "a1" }, { 1, &first, "b" }, { 0, &first, "a2" } }, { "a1", "a2", "b" } },
        { { { 0, &second, "a" }, { 1, &first, "b" }, { 0, &first, "a" } }, { "b", "a" } },
        { { { 0, &first, "a" }, { 1, &second, "b" }, { 2, &first, "c" } }, { "a", "c" } },
    };

    for (const auto& c : cases)
    {
        CallbackMap<void()> map;
        std::array<Scope, 3> scopes;
        std::vector<std::string> calls;

        for (const auto& step : c.steps)
        {
            const std::string label = step.label;
            map.add (*step.id, &scopes[static_cast<std::size_t> (step.scope)], [&calls, label] { calls.push_back (label); });
        }

        map.trigger (first);
        EXPECT_EQ (calls, c.expected);
    }
}

TEST_F (CallbackMapTest, ADestroyedScopeIsNeverCalledAndTheOthersStay)
{
    Scope survivor;
    // Trace: inside the block the trigger gives survivor and component. Once component is gone,
    // arrangement reaches survivor alone. Resize reaches nobody, because the scope's resize
    // listener went with it.
    listen (survivor, Callbacks::Global::arrangement, "survivor");

    {
        Scope component;
        listen (component, Callbacks::Global::arrangement, "component");
        listen (component, Callbacks::Global::resize, "component resize");
        callbacks.trigger (Callbacks::Global::arrangement);
    }

    callbacks.trigger (Callbacks::Global::arrangement);
    callbacks.trigger (Callbacks::Global::resize);

    EXPECT_EQ (log, (std::vector<std::string> { "survivor", "component", "survivor" }));
}

TEST_F (CallbackMapTest, AListenerMayTriggerItsOwnIdentifierAgain)
{
    Scope scope;
    int depth = 0;

    // A listener triggers first again while depth is below 2. Each nested trigger runs to its end
    // before the outer one resumes. So the three enter lines come first, then after once per
    // trigger, innermost first.
    callbacks.add (first, &scope, [this, &depth]
    {
        log.push_back ("enter " + std::to_string (depth));

        if (depth++ < 2)
            callbacks.trigger (first);
    });

    listen (scope, first, "after");
    callbacks.trigger (first);

    EXPECT_EQ (log, (std::vector<std::string> { "enter 0", "enter 1", "enter 2", "after", "after", "after" }));
}

TEST_F (CallbackMapTest, AListenerMayDestroyAnyScopeWhileItIsCalled)
{
    // The listener "b1" of the middle scope destroys one of the three scopes.
    struct Case { int victim; std::vector<std::string> during, after; };

    // Victim 0 ran before b1, so only the second trigger loses a. Victim 1 is b1's own scope: b2
    // is skipped at once. Victim 2 drops c from both triggers.
    const Case cases[] = {
        { 0, { "a", "b1", "b2", "c" }, { "b1", "b2", "c" } },
        { 1, { "a", "b1", "c" }, { "a", "c" } },
        { 2, { "a", "b1", "b2" }, { "a", "b1", "b2" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.victim);
        log.clear();
        // The map belongs to the fixture and outlives the cases. Destroying every scope at the end
        // keeps this case's listeners out of the next.
        std::array<std::unique_ptr<Scope>, 3> scopes;

        for (auto& s : scopes)
            s = std::make_unique<Scope>();

        listen (*scopes[0], first, "a");
        callbacks.add (first, scopes[1].get(), [this, &scopes, victim = c.victim]
        {
            log.push_back ("b1");
            scopes[static_cast<std::size_t> (victim)].reset();
        });
        listen (*scopes[1], first, "b2");
        listen (*scopes[2], first, "c");

        callbacks.trigger (first);
        EXPECT_EQ (log, c.during);

        log.clear();
        callbacks.trigger (first);
        EXPECT_EQ (log, c.after);

        for (auto& s : scopes)
            s.reset();
    }
}

TEST_F (CallbackMapTest, ARemovalDuringANestedTriggerKeepsTheOuterTriggerOnTrack)
{
    auto a = std::make_unique<Scope>();
    Scope b, c;
    bool nested = false;

    listen (*a, first, "a");
    callbacks.add (first, &b, [this, &a, &nested]
    {
        log.push_back ("b");

        // std::exchange returns the old flag, so only the first call of b nests a trigger.
        if (! std::exchange (nested, true))
        {
            callbacks.trigger (first);
            // a is destroyed after the inner trigger returns, while the outer trigger is still
            // between b and c.
            a.reset();
        }
    });
    listen (c, first, "c");

    callbacks.trigger (first);

    // Outer: a, b -> (inner: a, b, c), then a goes; the outer goes on with c only.
    EXPECT_EQ (log, (std::vector<std::string> { "a", "b", "a", "b", "c", "c" }));
}

TEST_F (CallbackMapTest, RegistrationsMadeDuringATriggerAreCalledFromTheNextOne)
{
    struct Context { bool registered = false; Scope own, latecomer; } context;

    // Two pointers fit into std::function's inner buffer, so a reallocation of
    // the scope's function list would move the running closure under its feet.
    callbacks.add (first, &context.own, [this, &context]
    {
        log.push_back ("own");

        // The second call of this listener returns here, so the second trigger adds no further
        // listeners.
        if (std::exchange (context.registered, true))
            return;

        for (int i = 0; i < 64; ++i)
            callbacks.add (first, &context.own, [] {});

        listen (context.own, first, "own later");
        listen (context.latecomer, first, "latecomer");
        // The closure reads its capture only after the 66 registrations. "still intact" shows that
        // the running closure stayed in place.
        log.push_back (context.registered ? "still intact" : "corrupted");
    });

    callbacks.trigger (first);
    EXPECT_EQ (log, (std::vector<std::string> { "own", "still intact" }));

    log.clear();
    callbacks.trigger (first);
    // The 64 empty listeners and "own later" run in own's scope right after "own". latecomer's
    // scope was first registered after own's, so it runs last.
    EXPECT_EQ (log, (std::vector<std::string> { "own", "own later", "latecomer" }));
}

TEST_F (CallbackMapTest, ArgumentsReachEveryListener)
{
    CallbackMap<void (int)> withValue;
    Taskel::ScopeTrackedFunctions::FunctionScope<void (int)> a, b;
    std::vector<int> seen;

    // Registration order fixes the sequence: a sees 4, then b records 4 times 10.
    withValue.add (first, &a, [&seen] (int v) { seen.push_back (v); });
    withValue.add (first, &b, [&seen] (int v) { seen.push_back (v * 10); });
    withValue.trigger (first, 4);

    EXPECT_EQ (seen, (std::vector<int> { 4, 40 }));
}

TEST_F (CallbackMapTest, AScopeDestroyedOnAnotherThreadWaitsForTheRunningTrigger)
{
    auto scope = std::make_unique<Scope>();
    std::atomic<bool> inside { false }, destroyed { false };
    // It starts true, so the check below also fails if the listener never ran.
    bool destroyedWhileRunning = true;

    callbacks.add (first, scope.get(), [&]
    {
        inside = true;

        // Give the other thread every chance to get in; it must not.
        for (int i = 0; i < 20 && ! destroyed; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        destroyedWhileRunning = destroyed;
    });

    std::thread destroyer ([&]
    {
        // The destroyer starts only once the listener is running, so scope.reset() overlaps the
        // trigger.
        while (! inside)
            std::this_thread::yield();

        scope.reset();
        destroyed = true;
    });

    callbacks.trigger (first);
    destroyer.join();

    EXPECT_FALSE (destroyedWhileRunning);
    EXPECT_TRUE (destroyed);

    // inside is cleared; if the destroyed scope's listener were still registered, this trigger
    // would set it again.
    inside = false;
    callbacks.trigger (first);
    EXPECT_FALSE (inside);
}

TEST (CallbackMapLifetime, AScopeMayOutliveTheMap)
{
    Scope scope;
    int calls = 0;

    {
        CallbackMap<void()> map;
        // The scope outlives this map. It can still register in another map, so calls ends at 1 +
        // 10 = 11.
        map.add (first, &scope, [&calls] { ++calls; });
        map.trigger (first);
    }

    CallbackMap<void()> other;
    other.add (first, &scope, [&calls] { calls += 10; });
    other.trigger (first);

    EXPECT_EQ (calls, 11);
}
