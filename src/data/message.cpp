/*
 * Turns a Message into text in a chosen language. kCatalogue holds one English and one Chinese
 * template for each MessageId except Verbatim, in enum order, so it has kMessageIdCount - 1 rows.
 * Message::text returns a Verbatim message's own text. For any other id it hands the id, the
 * language and the argument count to the catalogue's fill, which asks back for each argument. An
 * argument is itself a Message rendered in the same language, so a row's name nested in an error
 * follows the host's language too. verbatim() and message() build these values.
 */
#include "data/message.h"

#include <array>
#include <string_view>

namespace zelvane::data {

namespace {

using enum MessageId;

// In the order of MessageId. The English texts are what the command line has always printed; scripts and
// users' own filters read them, so they change only on purpose.
// Verbatim has no template: the catalogue starts with FileNotRead.
constexpr MessageCatalogue kCatalogue{std::array<MessageCatalogue::Row, kMessageIdCount - 1>{{
    {FileNotRead, "cannot read data file %1: %2", "无法读取数据文件 %1：%2"},
    {FileTooLarge, "cannot read data file %1: larger than %2", "无法读取数据文件 %1：文件大于 %2"},
    {InFile, "data file %1: %2", "数据文件 %1：%2"},
    {TableTooLarge, "the table is larger than %1", "表格大于 %1"},
    {TooManyCells, "the table has more than %1 cells (rows times columns)", "表格的单元格（行数乘以列数）多于 %1 个"},
    {TooManyColumns, "line %1: more than %2 cells", "第 %1 行：单元格多于 %2 个"},
    {TooManyNames, "entry %1: more than %2 columns in all", "第 %1 项：列总数多于 %2 个"},
    {NotUtf8,
     "the table is not UTF-8 text (a spreadsheet's \"CSV UTF-8\" is; a GBK or other legacy file is not read, so "
     "that no value is typed wrongly): save it as UTF-8",
     "表格不是 UTF-8 文本（电子表格的“CSV UTF-8”格式才是；GBK 等旧编码的文件不会被读取，以免输入错误的值）：请另存为 "
     "UTF-8"},
    {NotInCharset, "the table is neither UTF-8 nor %1 text: save it as UTF-8",
     "表格既不是 UTF-8 文本，也不是 %1 文本：请另存为 UTF-8"},
    {CharsetUnknown, "the system's code page %1 cannot be read here: save the table as UTF-8",
     "无法按系统代码页 %1 读取：请将表格另存为 UTF-8"},
    {QuoteNotClosed, "line %1: a quoted cell is not closed", "第 %1 行：带引号的单元格没有结束引号"},
    {TextAfterQuote, "line %1: text after a closing quote", "第 %1 行：结束引号后还有文字"},
    {SeparatorsMixed, "the header line holds both semicolons and tabs: cannot tell which one separates columns",
     "标题行中既有分号又有制表符：无法判断用哪一个分隔各列"},
    {NoHeader, "the table is empty: no header line", "表格为空：没有标题行"},
    {ColumnUnnamed, "column %1 has no name", "第 %1 列没有名称"},
    {ColumnTwice, "column \"%1\" is named twice", "列名“%1”出现了两次"},
    {NoProfileColumn, "the table has no \"%1\" column", "表格中没有“%1”列"},
    {RowTooLong, "line %1: more cells than the header has columns (%2 > %3)",
     "第 %1 行：单元格比标题行的列多（%2 > %3）"},
    {NotJsonTable, "the table is not a JSON array of objects", "表格不是由对象组成的 JSON 数组"},
    {EntryNotObject, "entry %1 is not an object", "第 %1 项不是对象"},
    {NoRows, "the table is empty: no rows", "表格为空：没有任何行"},
    {ValueNotScalar, "entry %1, \"%2\": a value must be text, a number, true, false or null",
     "第 %1 项，“%2”：值必须是文字、数字、true、false 或 null"},
    {SecondDefaultsRow, "%1: a second row without a profile_id (%2 is the defaults row)",
     "%1：又一行没有 profile_id（%2 已是默认值行）"},
    {ProfileTwice, "%1: profile %2 has a row already", "%1：配置文件 %2 已经有一行了"},
    {RowOnLine, "row %1 (line %2, profile %3)", "第 %1 行数据（文件第 %2 行，配置文件 %3）"},
    {RowOnLineDefaults, "row %1 (line %2, the defaults row)", "第 %1 行数据（文件第 %2 行，默认值行）"},
    {RowOfEntry, "row %1 (entry %2, profile %3)", "第 %1 行数据（第 %2 项，配置文件 %3）"},
    {RowOfEntryDefaults, "row %1 (entry %2, the defaults row)", "第 %1 行数据（第 %2 项，默认值行）"},

    {NoClosingBrace, "\"%1\" has no closing }", "“%1”没有结束的 }"},
    {EmptyName, "${} names no variable (write $${ for a literal ${)", "${} 没有指明变量（字面的 ${ 请写作 $${）"},
    {NestedName, "${%1} holds a nested ${ (write $${ for a literal ${)", "${%1} 中嵌套了 ${（字面的 ${ 请写作 $${）"},
    {EmptyEnvName, "${env:} names no environment variable", "${env:} 没有指明环境变量"},
    {NoValue, "${%1} has no value", "${%1} 没有值"},
    {InStep, "step %1: %2", "第 %1 步：%2"},
    {EnvNotSet, "step %1 uses ${%2}, which is not set in the environment",
     "第 %1 步使用了 ${%2}，但环境中没有设置该变量"},
    {NoSuchColumn, "step %1 uses ${%2}, which is no column of the data table",
     "第 %1 步使用了 ${%2}，但数据表中没有这一列"},
    {NoSuchColumnInRow, "step %1 uses ${%2}, which is no column of the data table (%3 has no such value)",
     "第 %1 步使用了 ${%2}，但数据表中没有这一列（%3没有这个值）"},
    {RowLacksValue, "step %1 uses ${%2}, which %3 does not have", "第 %1 步使用了 ${%2}，但%3没有这个值"},
    {NoProfileBound, "the data table binds no profile (no row has a profile_id)",
     "数据表没有绑定任何配置文件（没有一行有 profile_id）"},

    {ElseWithoutIf, "step %1: Else without an If or If found to belong to (or a second Else in one)",
     "第 %1 步：“否则”前没有它所属的“如果”或“如果找到”（或同一块中已有“否则”）"},
    {EndWithoutOpening, "step %1: End without an If, If found, Repeat or On failure to close",
     "第 %1 步：“结束块”前没有要结束的“如果”、“如果找到”、“重复”或“失败时”"},
    {BlockNotClosed, "step %1: this block has no End", "第 %1 步：这个块没有“结束块”"},
    {ExitLoopOutsideRepeat, "step %1: Exit loop outside a Repeat", "第 %1 步：“退出循环”不在“重复”块中"},
    {SecondOnFailure, "step %1: a second On failure block (a script has one at most)",
     "第 %1 步：第二个“失败时”块（一个脚本最多只能有一个）"},
    {RepeatCountNotNumber, "step %1: the Repeat count \"%2\" is not a whole number of 0 or more",
     "第 %1 步：重复次数“%2”不是大于或等于 0 的整数"},
    {RepeatCountNotNumberInRow, "step %1: the Repeat count \"%2\" is not a whole number of 0 or more with %3",
     "第 %1 步：使用%3时，重复次数“%2”不是大于或等于 0 的整数"},
    {ConditionNoOperator,
     "step %1: the condition \"%2\" has no operator (==, !=, contains, !contains, <, <=, >, >=)",
     "第 %1 步：条件“%2”中没有比较符（==、!=、contains、!contains、<、<=、>、>=）"},
    {NotStoredBefore,
     "step %1 uses ${%2}, which no step before it stores and which is no column of the data table, no "
     "environment variable and no built-in",
     "第 %1 步使用了 ${%2}，但它之前没有步骤存储它，它也不是数据表的列、环境变量或内置变量"},
    {StoreNameMissing, "step %1 names no variable to store into", "第 %1 步没有指明要存入的变量"},
    {StoreNameNotAName, "step %1: \"%2\" cannot be a variable's name (no blanks, $, {, }, = or :)",
     "第 %1 步：“%2”不能作为变量名（不能含空格、$、{、}、= 或 :）"},
    {StoreNameIsColumn, "step %1 stores into ${%2}, a column of the data table: that would hide the table's value",
     "第 %1 步要存入 ${%2}，但它是数据表的列：这会遮住表中的值"},
    {StoreNameIsBuiltIn, "step %1 stores into ${%2}, which the program gives itself",
     "第 %1 步要存入 ${%2}，但这是程序自带的变量"},
}}};

} // namespace

// The catalogue the texts are filled from, handed out so that its rows can be checked against
// MessageId.
const MessageCatalogue& messageCatalogue() {
    return kCatalogue;
}

std::string Message::text(script::Language language) const {
    // Verbatim has no catalogue row, so it must be answered here before fill is reached. Its args,
    // if any, are never shown, and the language is ignored.
    if (id == Verbatim)
        return verbatim;
    // The callback gets an argument's index n from 0, so args[n] fills the placeholder numbered n
    // + 1. It appends that argument's own text, recursing through nested messages in the same
    // language. args.size() tells the catalogue how many values there are.
    return kCatalogue.fill(id, language, args.size(),
                           [&](std::string& out, std::size_t n) { out += args[n].text(language); });
}

// Only the text is set. id keeps its default Verbatim, args stay empty and step stays unset, so
// text() gives the string back unchanged.
Message verbatim(std::string text) {
    Message m;
    m.verbatim = std::move(text);
    return m;
}

// step is left unset here; a caller that reports on a step sets it on the result, as
// variablesProblem's atStep does. The defaulted operator== counts two messages equal only when id,
// verbatim, args and step all match.
Message message(MessageId id, std::vector<Message> args) {
    Message m;
    m.id = id;
    m.args = std::move(args);
    return m;
}

} // namespace zelvane::data
