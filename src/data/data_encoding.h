#pragma once
// Which character set a data table file is read in. UTF-8 is the rule (a spreadsheet's "CSV UTF-8");
// a CSV that Excel on a Chinese Windows saves as "CSV (comma delimited)" is in the system's code page
// (GBK) instead, and is read so only when asked: by the command line's --data-encoding, or when the
// window's user agrees after seeing the first values as they would be read. Nothing is guessed beyond
// this: a file that is well-formed UTF-8 (or starts with UTF-8's byte order mark) is read as UTF-8
// whatever was asked, since a legacy file is all but never that by chance; any other file is read in the
// asked character set, and one that is not valid there either is refused with a message, never read as
// garbled text.
// A table file is read in a character set by readDataTableFile(path, charset) (data_table.h).
// Pure functions apart from asking the system for its code page; any thread.

#include "base/result.h"
#include "data/data_table.h"
#include "data/message.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::data {

enum class DataEncoding {
    Utf8,   // as always: anything else is refused (MessageId::NotUtf8)
    System, // the system's code page (platform::systemCharset(): GBK on a Chinese Windows)
    Gbk,
};

// "utf-8", "system", "gbk" (as the command line takes them); nothing for any other name.
std::optional<DataEncoding> dataEncodingNamed(std::string_view name);

// The character set encoding stands for, as platform::charsetToUtf8 takes it ("utf-8" for Utf8 and for a
// system whose code page is UTF-8).
std::string charsetOf(DataEncoding encoding);
// How a message names that character set: "GBK" for GBK and for Windows' code page 936, else the name
// upper case ("CP1252", "UTF-8").
std::string charsetDisplayName(const std::string& charset);

// A table file's bytes as UTF-8 text: as they are for UTF-8, else converted from charset (a name
// platform::charsetToUtf8 takes, as charsetOf gives it); the message says why not (NotUtf8 for UTF-8, as
// always; NotInCharset or CharsetUnknown otherwise).
base::Result<std::string, Message> tableTextAsUtf8(std::string bytes, const std::string& charset);

// Whether a table could not be read only because it is not UTF-8 (the window's cue to offer the
// system's code page).
bool isNotUtf8(const Message& message);

// The first rows of a table as the user sees values: one line a row, "column: value" joined by ", ", the
// values of secret columns masked; each line cut to maxChars characters (with "…").
std::vector<std::string> previewRows(const DataTable& table, std::size_t rows = 3, std::size_t maxChars = 100);

} // namespace zelvane::data
