// Malformed script texts must give a clear outcome: rows or nothing, never a crash or a hang.
#include "base/json_read.h"
#include "script/action_list.h"
#include "script/script_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace zelvane::script {
namespace {

// Runs one text through the reader and, when rows came out, through the writer and back.
void exercise(std::string_view text) {
    std::vector<ActionRow> rows;
    const size_t added = ImportJsonConfig(rows, text, Language::English);
    ASSERT_EQ(added, rows.size());
    const std::string script = ReadListViewToJson(rows);
    std::vector<ActionRow> again;
    ImportJsonConfig(again, script, Language::English);
    ASSERT_EQ(again, rows) << "rows that were read must survive a write and a read";
}

TEST(ScriptRobustness, DeepNestingInsideContent) {
    auto script = [](size_t depth) {
        return R"([{"type":10,"content":)" + std::string(depth, '[') + std::string(depth, ']') + "}]";
    };
    // Content as deep as the bound allows (the script array and its element take two levels) is read whole;
    // deeper, the text is not a script at all.
    const size_t deepest = base::kMaxJsonDepth - 2;
    std::vector<ActionRow> rows;
    ASSERT_EQ(ImportJsonConfig(rows, script(deepest), Language::English), 1u);
    EXPECT_EQ(rows[0].content.size(), 2 * deepest);
    exercise(script(deepest));
    for (size_t depth : {deepest + 1, size_t{200000}}) {
        SCOPED_TRACE(depth);
        rows.clear();
        EXPECT_EQ(ImportJsonConfig(rows, script(depth), Language::English), 0u);
        exercise(script(depth));
    }
}

TEST(ScriptRobustness, DeepNestingWithoutEnd) {
    exercise(std::string(500000, '['));
    exercise(std::string(100000, '{'));
    exercise("[" + std::string(100000, '{') + "\"a\":");
}

TEST(ScriptRobustness, HugeNumbers) {
    for (const char* text :
         {R"([{"content":1e400,"type":1}])", R"([{"content":"a","type":-1e999}])",
          R"([{"content":123456789012345678901234567890,"type":1e308}])",
          R"([{"content":"a","type":-9223372036854775809}])", R"([{"content":"a","type":1e-400}])"}) {
        SCOPED_TRACE(text);
        exercise(text);
    }
}

TEST(ScriptRobustness, InvalidUtf8) {
    for (std::string text :
         {std::string("[{\"content\":\"\xff\xfe\",\"type\":1}]"), std::string("[{\"content\":\"\xc3\",\"type\":1}]"),
          std::string("[{\"content\":\"\xed\xa0\x80\",\"type\":1}]"),
          std::string("[{\"content\":\"\\ud800\",\"type\":1}]"),
          std::string("[{\"content\":\"a\\u0000b\",\"type\":1}]"),
          std::string("\xef\xbb\xbf[{\"content\":\"a\",\"type\":1}]")}) {
        SCOPED_TRACE(text);
        exercise(text);
    }
}

TEST(ScriptRobustness, TruncationsAndMutationsOfAValidScript) {
    std::vector<ActionRow> rows;
    for (int i = 0; i < 18; ++i)
        rows.push_back({"", "", ""});
    const std::string valid =
        R"([{"content":"https:\/\/a.test\/","type":0},{"content":"5000","type":2},{"content":"\u4e2d\ud83d\ude00","type":6},)"
        R"({"content":{"k":[1,2.5,true,null]},"type":"7"},{"content":"","type":17}])";
    for (size_t n = 0; n <= valid.size(); ++n)
        exercise(std::string_view(valid).substr(0, n));

    // Random byte changes; a fixed seed keeps failures reproducible.
    std::mt19937 random(20261213);
    const std::string alphabet = "[]{}\",:\\/0123456789.eE+-tfnul \x01\x80\xff\xc3\xa9";
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 20000; ++round) {
        std::string text = valid;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % text.size();
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
            case 0:
                text[at] = c;
                break;
            case 1:
                text.insert(text.begin() + static_cast<long>(at), c);
                break;
            default:
                text.erase(at, 1);
                break;
            }
        }
        SCOPED_TRACE(text);
        exercise(text);
        if (HasFatalFailure())
            return;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST(ScriptRobustness, ScriptsNestedTooDeeplyAreNotScripts) {
    // Writing the content back recurses once per level; 2 MB of brackets would exhaust the stack.
    const std::string deep = std::string(1024 * 1024, '[') + std::string(1024 * 1024, ']');
    const std::string script = R"([{"type":4,"content":)" + deep + "}]";
    for (ScriptReading reading : {ScriptReading::List, ScriptReading::Run}) {
        SCOPED_TRACE(static_cast<int>(reading));
        EXPECT_FALSE(ReadScriptElements(script, reading));
        EXPECT_TRUE(ReadScriptElements(R"([{"type":4,"content":[[1]]}])", reading));
    }
}

} // namespace
} // namespace zelvane::script
