/*
 * Checks how a table in a legacy charset is read: bytes are converted to UTF-8 only when a charset
 * is asked for, and UTF-8 stays the default, which refuses other bytes with a fixed message.
 * readDataTableFile takes a path and an optional charset name, and tableTextAsUtf8 does the same
 * conversion on raw bytes. dataEncodingNamed, charsetOf and charsetDisplayName map between
 * command-line names, enum values and shown names. previewRows renders the read rows with secret
 * columns masked.
 */
#include "data/data_encoding.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::data {
namespace {

// A CSV as Excel on a Chinese Windows saves it ("CSV (comma delimited)"): GBK, CR LF line ends, a quoted
// cell with a comma, a secret column.
const std::string kGbkTable = std::string(ZELVANE_SOURCE_DIR) + "/tests/data/fixtures/excel-gbk.csv";

TEST(DataEncoding, AnExcelGbkTableReadsInGbkAsItsChineseValues) {
    const auto table = readDataTableFile(kGbkTable, "gbk");
    ASSERT_TRUE(table) << table.message();
    // The header's Chinese names match too, so the whole file goes through the conversion, not
    // only the data rows.
    EXPECT_EQ(table->columns(), (std::vector<std::string>{"profile_id", "姓名", "城市", "secret_密码"}));
    EXPECT_EQ(table->profileIds(), (std::vector<std::string>{"环境-1", "环境-2"}));
    // rowFor gives an optional row index; the assertion stops the test before an empty one is
    // dereferenced.
    const auto second = table->rowFor("环境-2");
    ASSERT_TRUE(second);
    EXPECT_EQ(table->cell(*second, "姓名"), std::optional<std::string_view>("李四"));
    // The quoted cell keeps its inner comma as part of one value instead of splitting into two
    // cells.
    EXPECT_EQ(table->cell(*second, "城市"), std::optional<std::string_view>("上海,浦东"));
    // A secret_ column still reads its plain value here; masking happens only in the preview.
    EXPECT_EQ(table->cell(*second, "secret_密码"), std::optional<std::string_view>("def456"));
}

// As UTF-8, the default, it is refused as it always was, and the window can tell why.
TEST(DataEncoding, AnExcelGbkTableIsRefusedAsUtf8WithTheMessageItAlwaysHad) {
    // The default charset and an explicit "utf-8" must give the same refusal, so one loop checks
    // both results.
    for (const auto& table : {readDataTableFile(kGbkTable), readDataTableFile(kGbkTable, "utf-8")}) {
        ASSERT_FALSE(table);
        EXPECT_TRUE(isNotUtf8(table.error()));
        EXPECT_EQ(table.message(), "data file " + kGbkTable +
                                       ": the table is not UTF-8 text (a spreadsheet's \"CSV UTF-8\" is; a GBK or "
                                       "other legacy file is not read, so that no value is typed wrongly): save it "
                                       "as UTF-8");
    }
    // A missing file fails for another reason, so isNotUtf8 singles out the encoding refusal and
    // not every read error.
    EXPECT_FALSE(isNotUtf8(readDataTableFile(kGbkTable + ".missing", "gbk").error()));
}

TEST(DataEncoding, UnicodeStaysUnicodeAndOtherBytesAreReadInTheAskedCharsetOrRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string charset;
        // An empty text means the case expects a refusal whose whole message is `said`.
        std::optional<std::string> text; // nothing: refused with `said`
        std::string said = {};
    } const cases[] = {
        {"ASCII", "profile_id\r\np1\r\n", "gbk", "profile_id\r\np1\r\n"},
        {"UTF-8 asked as GBK is read as UTF-8", "profile_id,城市\n", "gbk", "profile_id,城市\n"},
        {"UTF-8 with its byte order mark", "\xEF\xBB\xBFprofile_id\n", "cp936", "\xEF\xBB\xBFprofile_id\n"},
        {"GBK", "\xB3\xC7\xCA\xD0", "gbk", "城市"},
        {"GBK as Windows' code page 936", "\xB3\xC7\xCA\xD0", "cp936", "城市"},
        {"GBK cut in the middle of a character", "\xB3\xC7\xCA", "gbk", std::nullopt,
         "the table is neither UTF-8 nor GBK text: save it as UTF-8"},
        {"a code page the system does not know", "\xB3\xC7", "x-no-such-code-page", std::nullopt,
         "the system's code page X-NO-SUCH-CODE-PAGE cannot be read here: save the table as UTF-8"},
        {"not UTF-8 asked as UTF-8: left to the table reader", "\xB3\xC7", "utf-8", "\xB3\xC7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // ASCII and valid UTF-8 come back unchanged whatever charset is named, byte order mark
        // included. A cut multibyte sequence or an unknown code page is refused. When UTF-8 is
        // asked for, foreign bytes pass through untouched for the table reader to reject.
        const auto text = tableTextAsUtf8(c.bytes, c.charset);
        if (c.text) {
            ASSERT_TRUE(text) << text.message();
            EXPECT_EQ(*text, *c.text);
        } else {
            ASSERT_FALSE(text);
            // The message names the charset as shown, with an unknown name upper-cased, as in
            // X-NO-SUCH-CODE-PAGE.
            EXPECT_EQ(text.message(), c.said);
        }
    }
}

TEST(DataEncoding, TheCommandLinesNamesAndHowACharsetIsShown) {
    EXPECT_EQ(dataEncodingNamed("utf-8"), DataEncoding::Utf8);
    EXPECT_EQ(dataEncodingNamed("system"), DataEncoding::System);
    EXPECT_EQ(dataEncodingNamed("gbk"), DataEncoding::Gbk);
    for (const char* other : {"", "UTF-8", "utf8", "gb2312", "latin1"})
        EXPECT_EQ(dataEncodingNamed(other), std::nullopt) << other;
    EXPECT_EQ(charsetOf(DataEncoding::Utf8), "utf-8");
    EXPECT_EQ(charsetOf(DataEncoding::Gbk), "gbk");
    // cp936 and gbk both show as GBK, while other names are shown upper-cased, so cp1252 becomes
    // CP1252.
    EXPECT_EQ(charsetDisplayName("cp936"), "GBK");
    EXPECT_EQ(charsetDisplayName("gbk"), "GBK");
    EXPECT_EQ(charsetDisplayName("cp1252"), "CP1252");
}

// What the window shows before the user agrees: values as read, secrets masked, long rows cut.
TEST(DataEncoding, ThePreviewShowsTheFirstRowsWithSecretsMasked) {
    const auto table = readDataTableFile(kGbkTable, "gbk");
    ASSERT_TRUE(table) << table.message();
    EXPECT_EQ(previewRows(*table), (std::vector<std::string>{
                                       "profile_id: 环境-1, 姓名: 张三, 城市: 北京, secret_密码: ***",
                                       "profile_id: 环境-2, 姓名: 李四, 城市: 上海,浦东, secret_密码: ***",
                                   }));
    // One row, cut at 20 characters rather than bytes: "profile_id: " is 12, "环境-1" brings 16, ",
    // " brings 18 and "姓名" brings 20, then the ellipsis marks the cut.
    EXPECT_EQ(previewRows(*table, 1, 20), (std::vector<std::string>{"profile_id: 环境-1, 姓名…"}));
}

} // namespace
} // namespace zelvane::data
