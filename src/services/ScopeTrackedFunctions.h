// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

/*
    Registrations that die with their owner.

    A component owns a FunctionScope; every function it registers in a
    ScopedFunctionContainer is kept by the scope, and the container only keeps
    a pointer to the scope. Destroying the scope withdraws all of them, so a
    container never calls into a dead component.

    Threads: each container has a recursive lock, held while it registers,
    removes or calls. A scope destroyed on one thread while another thread
    calls the same container therefore waits until that call has finished,
    and a listener may call its own container again. The registrations of one
    scope are made on one thread (its owner's); containers are destroyed only
    once nothing calls them any more.

    Re-entrancy: a listener may register new functions, destroy other scopes
    or its own scope while it is being called. Calls walk the scopes by index,
    and every removal adjusts the positions of the calls in progress, so no
    iterator is ever invalidated: a scope destroyed during a call is not called
    afterwards, the others are still called exactly once, and registrations
    made during a call are first called by the next one.
*/
namespace Taskel::ScopeTrackedFunctions
{
template <typename Sig> class FunctionScope;
template <typename Sig> class ScopedFunctionContainer;

/** One registration: the function and the container it was registered in. */
template <typename Sig>
struct ScopedFunction
{
    ScopedFunctionContainer<Sig>* container = nullptr;
    std::function<Sig> function;
};

//==============================================================================
/** Owned by a registering component; withdraws its registrations when destroyed. */
template <typename Sig>
class FunctionScope
{
public:
    FunctionScope() = default;

    ~FunctionScope()
    {
        // One container at a time, so that no two container locks are ever held
        // together here. The functions stay alive until every container has let
        // go of this scope, because another thread may still be calling them.
        for (auto* container : containers)
            container->remove (*this);
    }

private:
    friend class ScopedFunctionContainer<Sig>;

    std::vector<ScopedFunctionContainer<Sig>*> containers;
    std::vector<ScopedFunction<Sig>> functions;

    // Containers keep the scope's address: it can be neither copied nor moved.
    JUCE_DECLARE_NON_COPYABLE (FunctionScope)
    JUCE_DECLARE_NON_MOVEABLE (FunctionScope)
};

//==============================================================================
/** All registrations under one name, called scope by scope in the order in
    which the scopes first registered, each scope's functions in the order in
    which it registered them. */
template <typename Sig>
class ScopedFunctionContainer
{
public:
    ScopedFunctionContainer() = default;

    ~ScopedFunctionContainer()
    {
        const juce::ScopedLock sl (mutex);

        // Destroying a container from one of its own listeners is not supported.
        jassert (activeCalls == nullptr);

        // Scopes that outlive the container must not reach back into it later.
        for (auto* scope : scopes)
        {
            auto& owned = scope->containers;
            owned.erase (std::remove (owned.begin(), owned.end(), this), owned.end());

            // Detached in place rather than erased: a call of another container may
            // be walking this scope's functions by index right now.
            for (auto& f : scope->functions)
                if (f.container == this)
                    f = {};
        }
    }

    void add (FunctionScope<Sig>& scope, std::function<Sig>&& fn)
    {
        const juce::ScopedLock sl (mutex);

        scope.functions.push_back ({ this, std::move (fn) });

        if (std::find (scopes.begin(), scopes.end(), &scope) == scopes.end())
            scopes.push_back (&scope);

        if (std::find (scope.containers.begin(), scope.containers.end(), this) == scope.containers.end())
            scope.containers.push_back (this);
    }

    /** Called by a scope that is being destroyed. */
    void remove (FunctionScope<Sig>& scope)
    {
        const juce::ScopedLock sl (mutex);

        const auto it = std::find (scopes.begin(), scopes.end(), &scope);

        if (it == scopes.end())
            return;

        const auto removed = static_cast<std::size_t> (std::distance (scopes.begin(), it));
        scopes.erase (it);

        // Only calls on this thread can be in progress while we hold the lock.
        for (auto* call = activeCalls; call != nullptr; call = call->outer)
        {
            if (removed < call->end)
                --call->end;

            if (removed < call->index)
                --call->index;
            else if (removed == call->index)
                call->currentRemoved = true; // index now names the next scope
        }
    }

    /** Calls every registered function, synchronously, on the calling thread. */
    template <typename... Args>
    void call (Args&&... args)
    {
        const juce::ScopedLock sl (mutex);

        ActiveCall call;
        call.end = scopes.size();
        call.outer = activeCalls;
        activeCalls = &call;

        while (call.index < call.end)
        {
            auto* scope = scopes[call.index];
            call.currentRemoved = false;

            // Functions this scope registers while being called wait for the next call.
            const auto numFunctions = scope->functions.size();

            for (std::size_t i = 0; i < numFunctions && ! call.currentRemoved; ++i)
            {
                if (scope->functions[i].container != this)
                    continue;

                // A copy: the listener may register into this scope (which moves
                // the stored functions) or destroy it while the function runs.
                auto fn = scope->functions[i].function;

                if (fn)
                    fn (args...);
            }

            if (! call.currentRemoved)
                ++call.index;
        }

        activeCalls = call.outer;
    }

private:
    /** The position of one call in progress (calls nest when a listener calls again). */
    struct ActiveCall
    {
        std::size_t index = 0;
        std::size_t end = 0;
        bool currentRemoved = false;
        ActiveCall* outer = nullptr;
    };

    std::vector<FunctionScope<Sig>*> scopes;
    juce::CriticalSection mutex;
    ActiveCall* activeCalls = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedFunctionContainer)
    JUCE_DECLARE_NON_MOVEABLE (ScopedFunctionContainer)
};

} // namespace Taskel::ScopeTrackedFunctions
