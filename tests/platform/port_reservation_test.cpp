/*
 * Tests the PortReservations table, where tryReserve succeeds for only one holder of a port until
 * release, and the PortReservation handle, which releases its port when destroyed. The second test
 * has many threads claim and release ports from an overlapping range at once, keeping their own
 * set of live ports to catch two holders of the same port.
 */
#include "platform/port_probe.h"
#include "platform/port_reservation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace zelvane::platform;

TEST(PortReservation, OneHolderAtATimeAndReleasedWithTheHandle) {
    PortReservations table;
    EXPECT_TRUE(table.tryReserve(4000));
    EXPECT_FALSE(table.tryReserve(4000));
    EXPECT_TRUE(table.tryReserve(4001));
    table.release(4000);
    EXPECT_FALSE(table.isReserved(4000));
    {
        ASSERT_TRUE(table.tryReserve(4000));
        // The handle takes over the reservation that tryReserve made just above; after the move
        // only the moved-to handle releases it, at the end of this block.
        PortReservation held(table, 4000);
        PortReservation moved = std::move(held);
        EXPECT_TRUE(table.isReserved(4000));
    }
    EXPECT_FALSE(table.isReserved(4000));
    EXPECT_TRUE(table.isReserved(4001));
}

// Many threads pick from the same small range at once, as concurrent profiles do with the driver port
// search (probe upwards from a start); every port picked is held by exactly one thread.
TEST(PortReservation, ConcurrentPicksNeverShareAPort) {
    PortReservations table;
    constexpr int kThreads = 32;
    constexpr int kPicksEach = 200;
    std::atomic<bool> go{false};
    std::mutex mutex;
    std::vector<std::uint16_t> held;
    std::atomic<int> duplicates{0};
    std::set<std::uint16_t> live;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Every thread spins until go, so all of them start picking together and collide.
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kPicksEach; ++i) {
                // Start ports cycle through 20000 to 20007, e.g. t = 3, i = 6 gives 20001; with at
                // most 32 ports held, probing upwards stays below 20040, the range checked at the
                // end.
                std::uint16_t port = static_cast<std::uint16_t>(20000 + (t + i) % 8);
                while (!table.tryReserve(port))
                    ++port;
                {
                    std::lock_guard lock(mutex);
                    // A failed insert means another thread holds the same port right now.
                    if (!live.insert(port).second)
                        ++duplicates;
                }
                std::this_thread::yield();
                {
                    std::lock_guard lock(mutex);
                    // Erased from live before release, otherwise another thread could reserve the
                    // port and insert it first, counting a false duplicate.
                    live.erase(port);
                }
                table.release(port);
            }
        });
    }
    go.store(true);
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(duplicates.load(), 0);
    // After all threads join, none of the 40 ports of the range may still be reserved.
    for (std::uint16_t port = 20000; port < 20000 + kThreads + 8; ++port)
        EXPECT_FALSE(table.isReserved(port)) << port;
}
