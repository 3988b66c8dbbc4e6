// The catalogue: texts by id in either language, placeholders filled once, and the rules every catalogue
// keeps, each shown to catch the row that breaks it.
#include "base/catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelvane::base {
namespace {

enum class Id { A, B, C, D };

TEST(Catalogue, LooksUpByIdFromTheFirstRowsIdAndFillsEachPlaceholderOnce) {
    // Rows may start past the enum's first id (an id without text, such as a verbatim one).
    constexpr Catalogue<Id, 3> catalogue{std::array<CatalogueRow<Id>, 3>{{
        {Id::B, "step %1 (%2)", "第 %1 步（%2）"},
        {Id::C, "plain", "普通"},
        {Id::D, "%2 after %1", "%1 之前是 %2"},
    }}};
    EXPECT_EQ(catalogue.text(Id::C, Language::SimplifiedChinese), "普通");
    EXPECT_EQ(catalogue.format(Id::B, Language::English, {"3", "%2"}), "step 3 (%2)");
    EXPECT_EQ(catalogue.format(Id::D, Language::SimplifiedChinese, {"a", "b"}), "a 之前是 b");
    EXPECT_EQ(catalogue.fill(Id::D, Language::English, 1, [](std::string& out, std::size_t) { out += "x"; }),
              "%2 after x");
    EXPECT_THAT(catalogue.faults(Id::B, 3), testing::IsEmpty());
}

TEST(Catalogue, FaultsNameEveryRowThatBreaksARule) {
    struct Case {
        const char* what;
        std::array<CatalogueRow<Id>, 2> rows;
        std::size_t count;
        const char* fault;
    } cases[] = {
        {"an id without a row", {{{Id::A, "a", "甲"}, {Id::B, "b", "乙"}}}, 3, "3 ids, 2 rows"},
        {"out of order", {{{Id::A, "a", "甲"}, {Id::C, "c", "丙"}}}, 2, "row 1 (id 2): id 1 expected here"},
        {"no English", {{{Id::A, "a", "甲"}, {Id::B, "", "乙"}}}, 2, "row 1 (id 1): no English text"},
        {"no Chinese", {{{Id::A, "a", ""}, {Id::B, "b", "乙"}}}, 2, "row 0 (id 0): no Chinese text"},
        {"placeholders differ",
         {{{Id::A, "a %1 %2", "甲 %1"}, {Id::B, "b", "乙"}}},
         2,
         "row 0 (id 0): placeholders %1 %2 in English, %1 in Chinese"},
        {"a gap", {{{Id::A, "a", "甲"}, {Id::B, "b %1 %3", "乙 %3 %1"}}}, 2, "row 1 (id 1): placeholders %1 %3 leave one unused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Catalogue<Id, 2> catalogue{c.rows};
        EXPECT_THAT(catalogue.faults(Id::A, c.count), testing::ElementsAre(c.fault));
    }
}

} // namespace
} // namespace zelvane::base
