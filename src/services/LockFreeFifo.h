// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <utility>
#include <vector>

/**
    A fixed-size ring that hands movable values from one producer thread to one
    consumer thread without a lock.

    The slots are allocated once, at construction, so pushing and popping never
    allocate. One slot always stays free (an empty ring has equal indices), so a
    ring of N slots holds at most N - 1 values. Several producers must serialise
    their pushes with a lock of their own.
*/
template <typename T>
class LockFreeFifo
{
public:
    explicit LockFreeFifo (int capacity)
        : fifo (capacity),
          buffer (static_cast<std::size_t> (juce::jmax (1, capacity)))
    {
        jassert (capacity > 1); // one slot always stays free
    }

    /** Producer thread. Moves the value in and returns true; when the ring is
        full, returns false and leaves the value untouched with the caller. */
    bool push (T&& value)
    {
        // The write index is published when the handle goes, after the slot is filled.
        const auto handle = fifo.write (1);

        if (handle.blockSize1 == 0)
            return false;

        buffer[static_cast<std::size_t> (handle.startIndex1)] = std::move (value);
        return true;
    }

    /** Consumer thread. Moves the oldest value into `result` and returns true,
        or returns false (leaving `result` alone) when nothing is ready. */
    bool pop (T& result)
    {
        const auto handle = fifo.read (1);

        if (handle.blockSize1 == 0)
            return false;

        auto& slot = buffer[static_cast<std::size_t> (handle.startIndex1)];
        result = std::move (slot);

        // Some library types copy on move (small std::functions in libc++), so the
        // slot is cleared explicitly: a popped job or message must not stay alive
        // inside the ring until the slot happens to be overwritten.
        slot = T {};
        return true;
    }

    /** Consumer thread: how many values are waiting. */
    int getNumReady() const noexcept     { return fifo.getNumReady(); }

    /** Producer thread: how many more values fit. */
    int getFreeSpace() const noexcept    { return fifo.getFreeSpace(); }

    /** The number of slots, one more than the number of values it can hold. */
    int getCapacity() const noexcept     { return fifo.getTotalSize(); }

private:
    juce::AbstractFifo fifo;
    std::vector<T> buffer;

    JUCE_DECLARE_NON_COPYABLE (LockFreeFifo)
};
