// The data module's messages: the command line's texts are ASCII, values from outside are put in as
// they are (even when they look like placeholders), and a row's name is shown in the message's
// language.
#include "data/data_table.h"
#include "data/message.h"
#include "data/variables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zelvane::data {
namespace {

using script::Language;

TEST(DataMessage, TheCommandLinesTextsArePlainAscii) {
    for (int i = 1; i < kMessageIdCount; ++i) {
        const std::string english = message(static_cast<MessageId>(i)).text(Language::English);
        SCOPED_TRACE(english);
        EXPECT_TRUE(std::all_of(english.begin(), english.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        }));
    }
}

TEST(DataMessage, ValuesAreInsertedAsTheyAreAndRowsInTheSameLanguage) {
    const auto table = readDataTable("profile_id,a\np%2,x\n");
    ASSERT_TRUE(table);
    const Message why = message(MessageId::RowLacksValue, {verbatim("3"), verbatim("b"), table->rowMessage(0)});
    EXPECT_EQ(why.text(), "step 3 uses ${b}, which row 1 (line 2, profile p%2) does not have");
    EXPECT_EQ(why.text(Language::SimplifiedChinese),
              "第 3 步使用了 ${b}，但第 1 行数据（文件第 2 行，配置文件 p%2）没有这个值");
}

} // namespace
} // namespace zelvane::data
