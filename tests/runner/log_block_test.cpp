// A profile's held log lines: in memory up to the bound, in a temporary file past it, and handed over
// whole and in order either way.
#include "runner/log_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvane::runner {
namespace {

using Lines = std::vector<std::string>;

Lines drained(LogBlock& block) {
    Lines out;
    block.drain([&out](const std::string& line) { out.push_back(line); });
    return out;
}

TEST(LogBlockTest, PastTheBoundLinesGoToAFileAndComeBackInOrder) {
    LogBlock block(16);
    const Lines below = {"profileid=p1", "", "abc"}; // 15 bytes
    for (const auto& line : below)
        block.add(line);
    EXPECT_FALSE(block.spilled());

    // Lines with breaks and zero bytes of their own, and one larger than the bound by itself.
    const Lines past = {std::string("a\nb\0c", 5), std::string(100, 'x'), "Can't find :kw", ""};
    for (const auto& line : past)
        block.add(line);
    EXPECT_TRUE(block.spilled());

    Lines all = below;
    all.insert(all.end(), past.begin(), past.end());
    EXPECT_EQ(drained(block), all);
    EXPECT_FALSE(block.spilled());

    // Drained, the block starts again from nothing.
    block.add("next");
    EXPECT_EQ(drained(block), Lines{"next"});
    EXPECT_EQ(drained(block), Lines{});
}

TEST(LogBlockTest, ADefaultBlockHoldsAMebibyteInMemory) {
    LogBlock block;
    const std::string line(1024, 'y');
    for (std::size_t i = 0; i < kLogBlockMemoryBytes / line.size(); ++i)
        block.add(line);
    EXPECT_FALSE(block.spilled());
    block.add("z");
    EXPECT_TRUE(block.spilled());
    const Lines out = drained(block);
    ASSERT_EQ(out.size(), kLogBlockMemoryBytes / line.size() + 1);
    EXPECT_EQ(out.front(), line);
    EXPECT_EQ(out.back(), "z");
}

} // namespace
} // namespace zelvane::runner
