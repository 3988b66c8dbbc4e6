// ReadScriptElements: one reader of script text, read as the list import takes it and as the run does.
#include "script/script_reader.h"

#include <gtest/gtest.h>

#include <climits>

namespace zelvane::script {
namespace {

// A table row: one script text and what the list reading and the run reading each give for its
// first element. The list reading's type and content are compared only where it finds no problem,
// so a list element with a problem is judged by its message alone.
struct ElementCase {
    const char* name;
    const char* text;
    // What each reading gives for the first element; problem is empty for a readable element.
    long long listType;
    const char* listContent;
    const char* listProblem;
    long long runType;
    const char* runContent;
    const char* runProblem;
};

class ScriptElementsTable : public ::testing::TestWithParam<ElementCase> {};

// Every text here is an array, so both readings must succeed and give a first element. A bad
// element shows as that element's problem, never as a refused text.
TEST_P(ScriptElementsTable, EachReadingAppliesItsOwnRule) {
    const ElementCase& c = GetParam();
    const auto list = ReadScriptElements(c.text, ScriptReading::List);
    const auto run = ReadScriptElements(c.text, ScriptReading::Run);
    ASSERT_TRUE(list.has_value());
    ASSERT_TRUE(run.has_value());
    ASSERT_FALSE(list->empty());
    ASSERT_FALSE(run->empty());
    EXPECT_EQ(stepProblemText(list->front().problem), c.listProblem);
    EXPECT_EQ(stepProblemText(run->front().problem), c.runProblem);
    if (list->front().problem == StepProblem::None) {
        EXPECT_EQ(codeOf(list->front().step.type), c.listType);
        EXPECT_EQ(list->front().step.content, c.listContent);
    }
    // The run reading's step is compared even when it has a problem. A missing content keeps the
    // type (no_content gives 4 and empty content), while a refused type or shape gives -1.
    EXPECT_EQ(codeOf(run->front().step.type), c.runType);
    EXPECT_EQ(run->front().step.content, c.runContent);
}

// Where the readings differ: a string type with a trailing blank, or one beyond 32 bits, gives 0
// to the list and a problem to the run; 2.6 rounds to 3 and true gives 1 for the list only. A
// number type beyond 32 bits is kept by both, and one beyond 64 bits becomes LLONG_MAX in both.
// Null content is empty for the list and "null" for the run; object content stays escaped for the
// list and decoded for the run. Type 14 runs without content, and type 17 runs with its content
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptElementsTable,
    ::testing::ValuesIn(std::vector<ElementCase>{
        {"plain", R"([{"content":"kw","type":4}])", 4, "kw", "", 4, "kw", ""},
        {"string_type", R"([{"content":"kw","type":"4"}])", 4, "kw", "", 4, "kw", ""},
        {"string_type_with_blank", R"([{"content":"kw","type":" 4"}])", 4, "kw", "", 4, "kw", ""},
        {"string_type_hex", R"([{"content":"kw","type":"$4"}])", 4, "kw", "", 4, "kw", ""},
        {"string_type_with_trailing_blank", R"([{"content":"kw","type":"4 "}])", 0, "kw", "", -1, "",
         "a script entry's \"type\" is not a whole number"},
        {"string_type_beyond_32_bits", R"([{"content":"kw","type":"4294967300"}])", 0, "kw", "", -1, "",
         "a script entry's \"type\" is not a whole number"},
        {"float_type", R"([{"content":"5","type":2.6}])", 3, "5", "", -1, "",
         "a script entry's \"type\" is not a whole number"},
        {"true_type", R"([{"content":"5","type":true}])", 1, "5", "", -1, "",
         "a script entry's \"type\" is not a whole number"},
        {"type_beyond_32_bits", R"([{"content":"5","type":4294967299}])", 4294967299LL, "5", "", 4294967299LL, "5", ""},
        {"type_beyond_64_bits", R"([{"content":"5","type":18446744073709551615}])", LLONG_MAX, "5", "", LLONG_MAX, "5",
         ""},
        {"null_content", R"([{"content":null,"type":3}])", 3, "", "", 3, "null", ""},
        {"object_content", R"([{"content":{"a":"\u00e9/"},"type":10}])", 10, R"({"a":"\u00e9\/"})", "", 10,
         "{\"a\":\"\xC3\xA9/\"}", ""},
        {"refresh_without_content", R"([{"type":14}])", 0, "", "a script entry has no \"content\"", 14, "", ""},
        {"exit_ignores_content", R"([{"content":"x","type":17}])", 17, "x", "", 17, "", ""},
        {"no_content", R"([{"type":4}])", 0, "", "a script entry has no \"content\"", 4, "",
         "a script entry has no \"content\""},
        {"no_type", R"([{"content":"x"}])", 0, "", "a script entry has no \"type\"", -1, "",
         "a script entry has no \"type\""},
        {"not_an_object", R"([5])", 0, "", "a script entry is not an object", -1, "",
         "a script entry is not an object"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// An element with a problem does not end the reading. Under either reading the bad first element
// (type 4, no content) is reported, and the second still comes out as code 3 with content "1".
TEST(ScriptElements, ElementsAfterABadOneAreStillRead) {
    for (ScriptReading reading : {ScriptReading::List, ScriptReading::Run}) {
        const auto elements = ReadScriptElements(R"([{"type":4},{"content":"1","type":3}])", reading);
        ASSERT_TRUE(elements.has_value());
        ASSERT_EQ(elements->size(), 2u);
        EXPECT_NE((*elements)[0].problem, StepProblem::None);
        EXPECT_EQ((*elements)[1].problem, StepProblem::None);
        EXPECT_EQ((*elements)[1].step, (Step{ActionType::atForcedWaiting, "1"}));
    }
}

// The list reading takes the first value and ignores what follows, even a second array. The run
// reading gives no elements at all for the same texts, not an element with a problem.
TEST(ScriptElements, OnlyTheListIgnoresTextAfterTheArray) {
    for (const char* text : {R"([{"content":"a","type":1}] and some words)", R"([{"content":"a","type":1}][1])"}) {
        SCOPED_TRACE(text);
        const auto list = ReadScriptElements(text, ScriptReading::List);
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(list->size(), 1u);
        EXPECT_FALSE(ReadScriptElements(text, ScriptReading::Run).has_value());
    }
    // White space after the array is part of a whole text.
    EXPECT_TRUE(ReadScriptElements("[] \r\n\t", ScriptReading::Run).has_value());
}

// Only a complete array counts. The last text lacks its closing bracket, so even the list reading,
// which ignores trailing text, refuses it; a string holding "[]" is not an array.
TEST(ScriptElements, AnythingButAnArrayIsNoScript) {
    for (const char* text : {"", "{}", "plain words", "5", "\"[]\"", "null", R"([{"content":"a","type":1})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ReadScriptElements(text, ScriptReading::List).has_value());
        EXPECT_FALSE(ReadScriptElements(text, ScriptReading::Run).has_value());
    }
}

} // namespace
} // namespace zelvane::script
