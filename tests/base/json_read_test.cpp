#include "base/json_read.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane::base {
namespace {

std::string nestedArrays(std::size_t depth, const std::string& inner = "1") {
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

std::string nestedObjects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += "{\"a\":";
    text += "1";
    text += std::string(depth, '}');
    return text;
}

TEST(JsonNesting, TheBoundIsInclusive) {
    EXPECT_TRUE(jsonNestingWithin(nestedArrays(kMaxJsonDepth)));
    EXPECT_FALSE(jsonNestingWithin(nestedArrays(kMaxJsonDepth + 1)));
    EXPECT_TRUE(jsonNestingWithin(nestedObjects(kMaxJsonDepth)));
    EXPECT_FALSE(jsonNestingWithin(nestedObjects(kMaxJsonDepth + 1)));
    EXPECT_TRUE(jsonNestingWithin("[[[]]]", 3));
    EXPECT_FALSE(jsonNestingWithin("[[[[]]]]", 3));
    EXPECT_FALSE(jsonNestingWithin("[{\"a\":[{}]}]", 3)); // arrays and objects count alike
}

TEST(JsonNesting, OnlyTheFirstValueOutsideStringsCounts) {
    struct Case {
        std::string text;
        bool within;
    };
    const std::string deep(20, '[');
    const Case cases[] = {
        {"[\"" + deep + "\"]", true},        // brackets inside a string
        {"[\"a\\\"" + deep + "\"]", true},   // after an escaped quote the string goes on
        {"[\"a\\\\\"," + deep + "]", false}, // an escaped backslash ends the string
        {"[1] " + deep, true},               // text after the first value
        {"\"x\" " + deep, true},             // the first value is a string
        {"true " + deep, true},              // or another scalar
        {"  \n\t[" + deep, false},           // white space before the value
        {"] " + deep, true},                 // a stray close: not JSON, left to the parser
        {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(jsonNestingWithin(c.text, 10), c.within);
    }
}

TEST(ReadJsonLenient, TooDeepIsNotJsonAndShallowEnoughIsRead) {
    EXPECT_FALSE(readJsonLenient(nestedArrays(kMaxJsonDepth + 1)));
    EXPECT_FALSE(readJsonLenient(nestedObjects(kMaxJsonDepth + 1) + " trailing"));
    auto deepest = readJsonLenient(nestedArrays(kMaxJsonDepth) + " trailing");
    ASSERT_TRUE(deepest);
    const nlohmann::ordered_json* inner = &*deepest;
    for (std::size_t i = 0; i < kMaxJsonDepth; ++i) {
        ASSERT_TRUE(inner->is_array());
        inner = &inner->at(0);
    }
    EXPECT_EQ(*inner, 1);
    EXPECT_EQ(readJsonLenient("{\"a\":\"[[[[\"} [[[[[[")->dump(), "{\"a\":\"[[[[\"}");
}

TEST(ReadJsonLenient, AHugeNestedAnswerIsRefusedWithoutExhaustingTheStack) {
    const std::string hostile(2 * 1024 * 1024, '[');
    EXPECT_FALSE(readJsonLenient(hostile));
    EXPECT_FALSE(readJsonLenient(nestedArrays(1024 * 1024)));
}

} // namespace
} // namespace zelvane::base
