/*
 * Exercises Result and Status through a small function that returns half of an even number, or an
 * InvalidInput failure naming an odd one. The tests read both sides through ok(), dereference,
 * valueOr and message(). They check that a std::string value stays a success, that a move-only
 * value can be taken out of an rvalue Result, and that a default-built Status counts as success.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zelvane::base {
namespace {

Result<int> half(int n) {
    if (n % 2 != 0)
        return fail(Failure::InvalidInput, std::to_string(n) + " is odd");
    return n / 2;
}

TEST(ResultTest, HoldsTheValueOrTheErrorAndNeverBoth) {
    Result<int> even = half(8);
    ASSERT_TRUE(even.ok());
    EXPECT_EQ(*even, 4);
    EXPECT_EQ(even.valueOr(-1), 4);
    // A success reports an empty message, so message() can be read without checking ok() first.
    EXPECT_EQ(even.message(), "");

    Result<int> odd = half(7);
    ASSERT_FALSE(odd);
    EXPECT_EQ(odd.error(), (Error{Failure::InvalidInput, "7 is odd"}));
    EXPECT_EQ(odd.message(), "7 is odd");
    EXPECT_EQ(odd.valueOr(-1), -1);
}

TEST(ResultTest, AStringValueIsNotTakenForAnErrorAndMoveOnlyValuesMoveOut) {
    // A string value and an error's text must not be confused: only an Error makes a failure.
    Result<std::string> text = std::string("saved");
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->size(), 5u);

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    std::unique_ptr<int> taken = std::move(owned).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 5);
}

TEST(ResultTest, StatusCarriesOnlySuccessOrAnError) {
    Status done;
    EXPECT_TRUE(done.ok());
    Status refused = fail(Failure::Io, "cannot write file x");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, Failure::Io);
    EXPECT_EQ(refused.message(), "cannot write file x");
}

} // namespace
} // namespace zelvane::base
