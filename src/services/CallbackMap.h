// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/ScopeTrackedFunctions.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>

namespace Taskel
{
/**
    Named events: functions registered under an identifier, each under the
    scope of the component that registered it, and called together by
    trigger(). See ScopeTrackedFunctions for the lifetime and threading rules.
*/
template <typename Sig>
class CallbackMap
{
public:
    using Scope = ScopeTrackedFunctions::FunctionScope<Sig>;
    using Container = ScopeTrackedFunctions::ScopedFunctionContainer<Sig>;

    CallbackMap() = default;

    /** Registers fn under id until `scope` is destroyed. */
    void add (const juce::Identifier& id, Scope* scope, std::function<Sig>&& fn)
    {
        jassert (scope != nullptr);

        if (scope != nullptr)
            getOrCreate (id).add (*scope, std::move (fn));
    }

    /** Calls every function registered under id, synchronously, on this thread.
        Does nothing when nobody registered under id. */
    template <typename... Args>
    void trigger (const juce::Identifier& id, Args&&... args)
    {
        if (auto* container = find (id))
            container->call (std::forward<Args> (args)...);
    }

private:
    struct ByText
    {
        bool operator() (const juce::Identifier& a, const juce::Identifier& b) const
        {
            return a.toString() < b.toString();
        }
    };

    // Containers are never removed before the map dies, so a pointer taken under
    // the lock stays valid after it is released; the lock only guards the tree
    // itself, in case a trigger from another thread meets a first registration.
    Container* find (const juce::Identifier& id) const
    {
        const juce::ScopedLock sl (mapLock);
        const auto it = containers.find (id);
        return it != containers.end() ? it->second.get() : nullptr;
    }

    Container& getOrCreate (const juce::Identifier& id)
    {
        const juce::ScopedLock sl (mapLock);
        auto& container = containers[id];

        if (container == nullptr)
            container = std::make_unique<Container>();

        return *container;
    }

    std::map<juce::Identifier, std::unique_ptr<Container>, ByText> containers;
    juce::CriticalSection mapLock;

    JUCE_DECLARE_NON_COPYABLE (CallbackMap)
};

} // namespace Taskel
