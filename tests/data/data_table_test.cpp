/*
 * Checks the table reader, readDataTable on bytes and readDataTableFile on paths. It covers CSV
 * with separator detection, quoting and ragged rows, JSON arrays of flat objects, the refusals and
 * their messages, the binding of profiles to rows with a defaults row, and the bounds on file
 * size, columns and cells. The ReadTable and RefusedTable suites take their inputs from case
 * lists. cellsOf flattens a table so that absent cells can be told from empty ones. The large
 * inputs are built from kMaxDataColumns and kMaxDataCells, so they follow those bounds if they
 * change.
 */
#include "data/data_table.h"

#include "platform/atomic_file.h"
#include "support/case_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::data {
namespace {

using Rows = std::vector<std::vector<std::optional<std::string>>>;

// Every cell of every row, absent cells as nothing.
Rows cellsOf(const DataTable& table) {
    Rows rows;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        rows.emplace_back();
        for (std::size_t c = 0; c < table.columns().size(); ++c) {
            // cell gives nothing where a row is shorter than the header; that stays nullopt, while
            // an empty cell becomes an empty string.
            const auto cell = table.cell(r, c);
            rows.back().push_back(cell ? std::optional<std::string>(std::string(*cell)) : std::nullopt);
        }
    }
    return rows;
}

// One input for ReadTable: the label names the test, and columns and rows are what the read must
// give.
struct ReadCase {
    const char* label;
    std::string bytes;
    std::vector<std::string> columns;
    Rows rows;
};

// A named nullopt, so that a braced row of expected cells can put an absent cell next to strings.
const std::optional<std::string> absent;

std::vector<ReadCase> readCases() {
    // Rules the cases pin down: a comma in the header wins over semicolons; empty trailing cells
    // past the header are dropped, but an empty cell inside it is kept; header names are trimmed
    // but cell values are not; an empty profile_id marks the defaults row. For JSON, columns come
    // in the order first met, null reads as empty, numbers are written back (1.50 gives 1.5, 1e2
    // gives 100.0), a repeated name keeps its later value, and text after the array is ignored.
    return {
        {"plain comma",
         "profile_id,term\np1,cats\np2,dogs\n",
         {"profile_id", "term"},
         {{"p1", "cats"}, {"p2", "dogs"}}},
        {"no final line break", "profile_id,term\np1,cats", {"profile_id", "term"}, {{"p1", "cats"}}},
        {"CRLF lines", "profile_id,term\r\np1,cats\r\n", {"profile_id", "term"}, {{"p1", "cats"}}},
        {"quotes, doubled quotes, separator inside",
         "profile_id,term\np1,\"say \"\"hi\"\", then, go\"\n",
         {"profile_id", "term"},
         {{"p1", "say \"hi\", then, go"}}},
        {"line breaks inside quotes",
         "profile_id,note\np1,\"one\r\ntwo\nthree\"\np2,x\n",
         {"profile_id", "note"},
         {{"p1", "one\r\ntwo\nthree"}, {"p2", "x"}}},
        {"byte order mark", "\xEF\xBB\xBFprofile_id,term\np1,cats\n", {"profile_id", "term"}, {{"p1", "cats"}}},
        {"semicolons", "profile_id;term\np1;a,b\n", {"profile_id", "term"}, {{"p1", "a,b"}}},
        {"tabs", "profile_id\tterm\np1\ta;b\n", {"profile_id", "term"}, {{"p1", "a;b"}}},
        {"comma wins when the header has one", "profile_id,a;b\np1,x;y\n", {"profile_id", "a;b"}, {{"p1", "x;y"}}},
        {"one column", "profile_id\np1\np2\n", {"profile_id"}, {{"p1"}, {"p2"}}},
        {"ragged: short row has absent cells",
         "profile_id,a,b\np1,x\n",
         {"profile_id", "a", "b"},
         {{"p1", "x", absent}}},
        {"empty cell is present", "profile_id,a\np1,\n", {"profile_id", "a"}, {{"p1", ""}}},
        {"trailing empty cells past the header", "profile_id,a\np1,x,,\n", {"profile_id", "a"}, {{"p1", "x"}}},
        {"trailing empty header cells", "profile_id,a,,\np1,x\n", {"profile_id", "a"}, {{"p1", "x"}}},
        {"blank lines skipped", "\nprofile_id,a\n\np1,x\n\n", {"profile_id", "a"}, {{"p1", "x"}}},
        {"header names trimmed", "profile_id , a\np1, x \n", {"profile_id", "a"}, {{"p1", " x "}}},
        {"Chinese text", "profile_id,关键词\np1,猫咪\n", {"profile_id", "关键词"}, {{"p1", "猫咪"}}},
        {"defaults row", "profile_id,a\n,d\np1,x\n", {"profile_id", "a"}, {{"", "d"}, {"p1", "x"}}},
        {"JSON array of objects",
         R"([{"profile_id":"p1","term":"cats","n":3,"ok":true,"none":null},{"profile_id":"p2","extra":"e"}])",
         {"profile_id", "term", "n", "ok", "none", "extra"},
         {{"p1", "cats", "3", "true", "", absent}, {"p2", absent, absent, absent, absent, "e"}}},
        {"JSON after blanks", " \n[{\"profile_id\":\"p1\"}]", {"profile_id"}, {{"p1"}}},
        {"JSON name twice in one object: the later value",
         R"([{"profile_id":"p1","a":"x","a":"y"}])",
         {"profile_id", "a"},
         {{"p1", "y"}}},
        {"JSON numbers as written back",
         R"([{"profile_id":"p1","f":1.50,"n":-3,"e":1e2,"big":18446744073709551615}])",
         {"profile_id", "f", "n", "e", "big"},
         {{"p1", "1.5", "-3", "100.0", "18446744073709551615"}}},
        {"JSON escapes", R"([{"profile_id":"p\u4e2d","t":"a\"b\n\\"}])", {"profile_id", "t"}, {{"p中", "a\"b\n\\"}}},
        {"JSON columns in the order first met",
         R"([{"b":"1","profile_id":"p1"},{"a":"2","profile_id":"p2","b":"3"}])",
         {"b", "profile_id", "a"},
         {{"1", "p1", absent}, {"3", "p2", "2"}}},
        {"JSON text after the array", "[{\"profile_id\":\"p1\"}] and more", {"profile_id"}, {{"p1"}}},
    };
}

// Holds no state; it only fixes the parameter type for the cases.
class ReadTable : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadTable, GivesColumnsAndCells) {
    const auto& c = GetParam();
    const auto table = readDataTable(c.bytes);
    ASSERT_TRUE(table) << table.message();
    EXPECT_EQ(table->columns(), c.columns);
    EXPECT_EQ(cellsOf(*table), c.rows);
}

// Each instantiated test is named from its case's index and label through test::caseName.
INSTANTIATE_TEST_SUITE_P(Cases, ReadTable, testing::ValuesIn(readCases()),
                         [](const auto& info) { return test::caseName(info.index, info.param.label); });

struct RefusedCase {
    const char* label;
    std::string bytes;
    // Only a part of the message is matched, so the context around it, such as the row name, can
    // vary.
    std::string says; // a part of the error text
};

class RefusedTable : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTable, SaysWhy) {
    const auto& c = GetParam();
    const auto table = readDataTable(c.bytes);
    ASSERT_FALSE(table);
    EXPECT_NE(table.message().find(c.says), std::string::npos) << table.message();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTable,
    testing::ValuesIn(std::vector<RefusedCase>{
        {"empty file", "", "empty"},
        {"only blank lines", "\n\r\n", "empty"},
        {"only a byte order mark", "\xEF\xBB\xBF", "empty"},
        {"no profile_id column", "id,term\np1,x\n", "no \"profile_id\" column"},
        {"duplicate column", "profile_id,a,a\np1,x,y\n", "\"a\" is named twice"},
        {"unnamed column", "profile_id,,a\np1,x,y\n", "column 2 has no name"},
        {"row longer than header", "profile_id,a\np1,x\np2,y,z\n", "line 3: more cells"},
        {"unclosed quote", "profile_id,a\np1,\"x\n", "line 2: a quoted cell is not closed"},
        {"text after closing quote", "profile_id,a\np1,\"x\"y\n", "line 2: text after a closing quote"},
        {"semicolons and tabs", "profile_id;a\tb\n", "both semicolons and tabs"},
        {"same profile twice", "profile_id,a\np1,x\np1,y\n", "profile p1 has a row already"},
        {"two defaults rows", "profile_id,a\n,x\n,y\n", "a second row without a profile_id"},
        {"GBK bytes", "profile_id,term\np1,\xC3\xA8\xB1\xE8\xC4\n", "not UTF-8"},
        {"JSON not objects", "[1,2]", "entry 1 is not an object"},
        {"JSON nested value", R"([{"profile_id":"p1","a":{"b":1}}])", "entry 1, \"a\""},
        {"JSON empty array", "[]", "empty"},
        {"JSON cut", R"([{"profile_id":"p1")", "not a JSON array"},
        {"JSON syntax before entries", R"([1,{"profile_id":)", "not a JSON array"},
        {"JSON later entry not an object", R"([{"profile_id":"p1"},[2],3])", "entry 2 is not an object"},
        {"JSON entry not an object before a nested value", R"([{"profile_id":"p1","a":[1]},"x"])",
         "entry 2 is not an object"},
        {"JSON first nested value by column",
         R"([{"profile_id":"p1","a":"x","b":"y"},{"b":[1],"a":{},"profile_id":"p2"}])",
         "entry 2, \"a\": a value must be"},
        {"JSON only empty objects", "[{},{}]", "no \"profile_id\" column"},
        {"JSON nested too deep",
         "[{\"profile_id\":\"p1\",\"a\":" + std::string(600, '[') + std::string(600, ']') + "}]", "not a JSON array"},
        {"JSON same profile twice", R"([{"profile_id":"p1"},{"profile_id":""},{"profile_id":"p1"}])",
         "row 3 (entry 3, profile p1): profile p1 has a row already"},
        {"profile twice before a second defaults row", "profile_id\n,\np1\np1\n,\n",
         "row 3 (line 4, profile p1): profile p1 has a row already"},
        {"second defaults row before a profile twice", "profile_id\np1\n,\n,\np1\n",
         "row 3 (line 4, the defaults row): a second row without a profile_id (row 2 (line 3, the defaults row) is the "
         "defaults row)"},
        {"first of several profiles twice", "profile_id\nb\na\nb\na\n", "row 3 (line 4, profile b)"},
    }),
    [](const auto& info) { return test::caseName(info.index, info.param.label); });

TEST(DataTable, BindsRowsToProfilesAndFallsBackToTheDefaultsRow) {
    const auto withDefaults = readDataTable("profile_id,a\np1,x\n,d\np2,y\n");
    ASSERT_TRUE(withDefaults);
    // Row indexes start at 0 and include the defaults row: p1 is 0, the defaults row is 1 and p2
    // is 2.
    EXPECT_EQ(withDefaults->rowFor("p2"), 2u);
    // An ID with no row of its own falls back to the defaults row, and profileIds leaves that row
    // out.
    EXPECT_EQ(withDefaults->rowFor("p9"), 1u);
    EXPECT_EQ(withDefaults->profileIds(), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(withDefaults->rowName(2), "row 3 (line 4, profile p2)");
    EXPECT_EQ(withDefaults->rowName(1), "row 2 (line 3, the defaults row)");

    const auto without = readDataTable("profile_id,a\np1,x\n");
    ASSERT_TRUE(without);
    // With no defaults row, an unknown ID and the empty ID both find nothing.
    EXPECT_EQ(without->rowFor("p9"), std::nullopt);
    EXPECT_EQ(without->rowFor(""), std::nullopt);
}

// A data file up to the bound is read; one byte past it is refused by its size, before it is read whole.
TEST(DataTable, FileIsReadUpToItsBound) {
    test::TempDir dir{"zelvane-data-bound"};
    // TempDir gives the test its own folder for the file.
    const std::string path = (dir.path() / "table.csv").string();
    // The header, then one profile ID of NUL bytes (well-formed UTF-8) up to the bound; sparse on disk.
    ASSERT_TRUE(platform::writeFileAtomically(path, "profile_id\n"));
    // The 11-byte header is padded with zero bytes up to the bound, so the one profile ID is
    // kMaxDataFileBytes - 11 bytes long.
    std::filesystem::resize_file(path, kMaxDataFileBytes);
    {
        const auto atBound = readDataTableFile(path);
        ASSERT_TRUE(atBound) << atBound.message();
        ASSERT_EQ(atBound->rowCount(), 1u);
        EXPECT_EQ(atBound->profileId(0).size(), kMaxDataFileBytes - 11);
    }
    // One byte more is refused by the file's size alone; the message states the bound as 128 MiB.
    std::filesystem::resize_file(path, kMaxDataFileBytes + 1);
    const auto over = readDataTableFile(path);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.message(), "cannot read data file " + path + ": larger than 128 MiB");
    EXPECT_EQ(over.error().text(script::Language::SimplifiedChinese),
              "无法读取数据文件 " + path + "：文件大于 128 MiB");
    const auto missing = readDataTableFile(path + ".missing");
    ASSERT_FALSE(missing);
    // A missing file has its own message id; only the prefix is compared, because the rest is the
    // system's reason.
    EXPECT_EQ(missing.error().id, MessageId::FileNotRead);
    EXPECT_EQ(missing.message().rfind("cannot read data file " + path + ".missing: ", 0), 0u) << missing.message();
}

// Within its size a file could ask for far more cells than it holds; past a spreadsheet's columns or the
// table's cells it is refused, and at them it is read.
TEST(DataTable, ColumnsAndCellsAreBounded) {
    std::string header = "profile_id";
    // profile_id plus c1 up to c(kMaxDataColumns-1) gives exactly kMaxDataColumns header cells.
    for (std::size_t c = 1; c < kMaxDataColumns; ++c)
        header += ",c" + std::to_string(c);
    {
        const auto widest = readDataTable(header + "\np1\n");
        ASSERT_TRUE(widest) << widest.message();
        EXPECT_EQ(widest->columns().size(), kMaxDataColumns);
        const auto wider = readDataTable(header + ",one more\np1\n");
        ASSERT_FALSE(wider);
        EXPECT_EQ(wider.message(), "line 1: more than 16384 cells");
    }
    // Short rows padded to the header's width: the row that would pass the cells' bound is refused.
    const std::size_t rowsAtBound = kMaxDataCells / kMaxDataColumns;
    // Each row holds only its profile ID and is padded to the header's width. With the bounds the
    // messages name, that is 33554432 / 16384 = 2048 rows exactly at the cell bound.
    std::string csv = header + "\n";
    for (std::size_t r = 0; r < rowsAtBound; ++r)
        csv += "p" + std::to_string(r) + "\n";
    {
        const auto atBound = readDataTable(csv);
        ASSERT_TRUE(atBound) << atBound.message();
        EXPECT_EQ(atBound->rowCount(), rowsAtBound);
    }
    const auto over = readDataTable(csv + "one more\n");
    ASSERT_FALSE(over);
    EXPECT_EQ(over.message(), "the table has more than 33554432 cells (rows times columns)");
    EXPECT_EQ(over.error().text(script::Language::SimplifiedChinese),
              "表格的单元格（行数乘以列数）多于 33554432 个");

    // JSON: every entry may bring new member names; the first past the bound is named (here each entry
    // brings one, after profile_id).
    std::string json = "[";
    // kMaxDataColumns-1 entries, each bringing one new name after profile_id, fill the column
    // bound exactly. The appended {"x":1} is then entry 16384, and it is named in the message.
    for (std::size_t e = 0; e + 1 < kMaxDataColumns; ++e)
        json += "{\"profile_id\":\"p" + std::to_string(e) + "\",\"m" + std::to_string(e) + "\":1},";
    const auto names = readDataTable(json + "{\"x\":1}]");
    ASSERT_FALSE(names);
    EXPECT_EQ(names.message(), "entry 16384: more than 16384 columns in all");
    // Few values but many padded cells: refused before the cells are made.
    json.back() = ']';
    const auto cells = readDataTable(json);
    ASSERT_FALSE(cells);
    EXPECT_EQ(cells.message(), "the table has more than 33554432 cells (rows times columns)");
}

TEST(DataTable, ReadsAManyRowTableWholeAndInOrder) {
    std::string csv = "profile_id,term,secret_password\n";
    constexpr int kRows = 20000;
    for (int i = 0; i < kRows; ++i)
        csv += "p" + std::to_string(i) + ",\"term, " + std::to_string(i) + "\",pw" + std::to_string(i) + "\n";
    const auto table = readDataTable(csv);
    ASSERT_TRUE(table) << table.message();
    ASSERT_EQ(table->rowCount(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(table->cell(kRows - 1, "term"), "term, 19999");
    // Rows keep file order and there is no defaults row, so p12345 is at index 12345.
    EXPECT_EQ(table->rowFor("p12345"), 12345u);
}

} // namespace
} // namespace zelvane::data
