// The curl holders own their handle alone: a move hands it over and empties the source, so exactly one
// holder releases it (a double release shows up as a crash here and under the sanitizer build).

#include "platform/curl_handle.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <utility>

namespace zelvane::platform {
namespace {

int lineCount(const CurlHeaderList& list) {
    int n = 0;
    for (const curl_slist* at = list.get(); at; at = at->next)
        ++n;
    return n;
}

TEST(CurlEasy, MoveHandsTheHandleOverAndEmptiesTheSource) {
    CurlEasy first;
    ASSERT_TRUE(first);
    CURL* const raw = first.get();

    CurlEasy second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), raw);

    CurlEasy third; // its own handle is released by the assignment
    ASSERT_TRUE(third);
    EXPECT_NE(third.get(), raw);
    third = std::move(second);
    EXPECT_FALSE(second);
    EXPECT_EQ(third.get(), raw);

    CurlEasy& alias = third;
    third = std::move(alias); // moving onto itself keeps the handle
    EXPECT_EQ(third.get(), raw);
    EXPECT_EQ(curl_easy_setopt(third.get(), CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
}

TEST(CurlHeaderList, KeepsLinesInOrderAndMovesLikeTheHandle) {
    CurlHeaderList list;
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.append("Content-Type: application/json"));
    EXPECT_TRUE(list.append("Expect:"));
    ASSERT_EQ(lineCount(list), 2);
    EXPECT_STREQ(list.get()->data, "Content-Type: application/json");
    EXPECT_STREQ(list.get()->next->data, "Expect:");

    CurlHeaderList moved(std::move(list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(lineCount(moved), 2);

    CurlHeaderList other;
    other.append("Accept: */*");
    other = std::move(moved); // the old single line is freed
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(lineCount(other), 2);
}

} // namespace
} // namespace zelvane::platform
