// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/LockFreeFifo.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
/** Moves like some library types do with small values: the source keeps a copy. */
struct CopyOnMove
{
    CopyOnMove() = default;
    explicit CopyOnMove (std::shared_ptr<int> p) : payload (std::move (p)) {}
    // The move constructor and move assignment copy the pointer instead of taking it, so a
    // moved-from CopyOnMove still owns a reference, and any slot the queue moved out of keeps its
    // payload alive unless something clears it.
    CopyOnMove (CopyOnMove&& other) noexcept : payload (other.payload) {}
    CopyOnMove& operator= (CopyOnMove&& other) noexcept { payload = other.payload; return *this; }

    std::shared_ptr<int> payload;
};
} // namespace

// A ring of capacity slots takes capacity - 1 values: with 2 slots one push fits, and the next
// finds getFreeSpace() at 0.
TEST (LockFreeFifo, HoldsOneValueLessThanItsSlotsAndLeavesTheRestWithTheCaller)
{
    for (const int capacity : { 2, 3, 16, 2048 })
    {
        SCOPED_TRACE (capacity);
        LockFreeFifo<std::unique_ptr<int>> fifo (capacity);

        for (int i = 0; i < capacity - 1; ++i)
            ASSERT_TRUE (fifo.push (std::make_unique<int> (i)));

        EXPECT_EQ (fifo.getNumReady(), capacity - 1);
        EXPECT_EQ (fifo.getFreeSpace(), 0);

        auto refused = std::make_unique<int> (-1);
        // A refused push must leave its argument untouched: refused still owns -1 after being
        // passed by std::move.
        EXPECT_FALSE (fifo.push (std::move (refused)));
        ASSERT_NE (refused, nullptr);
        EXPECT_EQ (*refused, -1);

        std::unique_ptr<int> out;
        ASSERT_TRUE (fifo.pop (out));
        EXPECT_EQ (*out, 0);
        // One pop frees one slot, so the same pointer is now accepted and really moved out,
        // leaving refused null.
        EXPECT_TRUE (fifo.push (std::move (refused)));
        EXPECT_EQ (refused, nullptr);
    }
}

TEST (LockFreeFifo, KeepsOrderAcrossTheWrapAround)
{
    // Batches of different sizes move the indices across the end of the ring
    // at every possible offset.
    for (const int capacity : { 2, 5, 8 })
    {
        SCOPED_TRACE (capacity);
        LockFreeFifo<int> fifo (capacity);
        int nextIn = 0, nextOut = 0;

        for (int round = 0; round < 40; ++round)
        {
            // The batch runs from 1 to capacity - 1, so it always fits; with capacity 5, round 1
            // gives 1 + 7 % 4 = 4 and round 2 gives 1 + 14 % 4 = 3. Capacity 2 always gives 1.
            const int batch = 1 + (round * 7) % (capacity - 1);

            for (int i = 0; i < batch; ++i)
                ASSERT_TRUE (fifo.push (int (nextIn++)));

            ASSERT_EQ (fifo.getNumReady(), batch);

            for (int i = 0; i < batch; ++i)
            {
                int out = -1;
                ASSERT_TRUE (fifo.pop (out));
                ASSERT_EQ (out, nextOut++);
            }
        }

        // A pop on an empty queue returns false and does not write to its target.
        int untouched = 12345;
        EXPECT_FALSE (fifo.pop (untouched));
        EXPECT_EQ (untouched, 12345);
        EXPECT_EQ (fifo.getNumReady(), 0);
    }
}

TEST (LockFreeFifo, DestroyingTheQueueDestroysWhatItStillHolds)
{
    auto first = std::make_shared<int> (1);
    auto second = std::make_shared<int> (2);
    std::weak_ptr<int> firstWatch = first, secondWatch = second;

    {
        LockFreeFifo<std::shared_ptr<int>> fifo (4);
        ASSERT_TRUE (fifo.push (std::move (first)));
        ASSERT_TRUE (fifo.push (std::move (second)));

        std::shared_ptr<int> popped;
        ASSERT_TRUE (fifo.pop (popped));
        // Dropping the popped copy removes the last owner outside the queue, so firstWatch expires
        // only if the slot kept nothing.
        popped.reset();

        EXPECT_TRUE (firstWatch.expired());
        EXPECT_FALSE (secondWatch.expired());
    }

    // Second was never popped, so only the queue's destruction can release it.
    EXPECT_TRUE (secondWatch.expired());
}

TEST (LockFreeFifo, APoppedValueIsNotKeptAliveByItsSlot)
{
    LockFreeFifo<CopyOnMove> fifo (4);
    auto payload = std::make_shared<int> (7);
    std::weak_ptr<int> watch = payload;

    CopyOnMove in { std::move (payload) };
    ASSERT_TRUE (fifo.push (std::move (in)));
    // CopyOnMove's move left a reference in in, which must go; otherwise watch could not expire
    // whatever the queue does.
    in.payload.reset();

    {
        CopyOnMove out;
        ASSERT_TRUE (fifo.pop (out));
        EXPECT_EQ (*out.payload, 7);
    }

    // Once out is destroyed, only the slot could still hold the payload, so expiry shows the pop
    // cleared it.
    EXPECT_TRUE (watch.expired());
}

TEST (LockFreeFifo, OneProducerAndOneConsumerSeeEveryValueInOrder)
{
    constexpr int count = 200000;
    // With 64 slots and 200000 values, the producer finds the queue full again and again, and
    // yields until the consumer frees space.
    LockFreeFifo<std::unique_ptr<int>> fifo (64);

    std::thread producer ([&fifo]
    {
        for (int i = 0; i < count; ++i)
        {
            auto value = std::make_unique<int> (i);

            while (! fifo.push (std::move (value)))
                std::this_thread::yield();
        }
    });

    int expected = 0;
    bool inOrder = true;

    while (expected < count)
    {
        std::unique_ptr<int> value;

        if (! fifo.pop (value))
        {
            std::this_thread::yield();
            continue;
        }

        // One flag gathers the order check, so a mismatch gives a single failure rather than one
        // for each value.
        inOrder = inOrder && value != nullptr && *value == expected;
        ++expected;
    }

    producer.join();
    EXPECT_TRUE (inOrder);
    EXPECT_EQ (fifo.getNumReady(), 0);
}
