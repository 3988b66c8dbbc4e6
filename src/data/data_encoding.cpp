/*
 * Maps encoding names to character set names and turns a table file's bytes into UTF-8. Bytes that
 * already are UTF-8 pass through unchanged, and any others are converted from the asked charset or
 * refused with a message. It also recognises a not-UTF-8 refusal, even when wrapped in a file
 * message, and makes short masked previews of a table's first rows.
 */
#include "data/data_encoding.h"

#include "base/utf8.h"
#include "data/variables.h"
#include "platform/charset.h"

namespace zelvane::data {

namespace {

bool isUtf8Name(const std::string& charset) {
    return charset == "utf-8" || charset == "utf8";
}

// Characters of UTF-8 text, counted by their lead bytes.
std::string cutToChars(std::string text, std::size_t maxChars) {
    // Only lead bytes are counted, so a cut never splits a character. For "abcd" with maxChars 3,
    // the fourth lead byte makes chars 4, and the result is "abc…", which is maxChars characters
    // plus the ellipsis.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++chars > maxChars) {
            text.resize(i);
            return text + "\xE2\x80\xA6"; // …
        }
    return text;
}

} // namespace

std::optional<DataEncoding> dataEncodingNamed(std::string_view name) {
    if (name == "utf-8")
        return DataEncoding::Utf8;
    if (name == "system")
        return DataEncoding::System;
    if (name == "gbk")
        return DataEncoding::Gbk;
    return std::nullopt;
}

std::string charsetOf(DataEncoding encoding) {
    switch (encoding) {
    case DataEncoding::Utf8:
        return "utf-8";
    case DataEncoding::System:
        return platform::systemCharset();
    case DataEncoding::Gbk:
        return "gbk";
    }
    // This is reached only for a value outside the enum's three.
    return "utf-8";
}

std::string charsetDisplayName(const std::string& charset) {
    if (charset == "gbk" || charset == "cp936")
        return "GBK";
    std::string name = charset;
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return name;
}

base::Result<std::string, Message> tableTextAsUtf8(std::string bytes, const std::string& charset) {
    // UTF-8 stays as it is, checked by the table reader as always.
    if (isUtf8Name(charset) || std::string_view(bytes).starts_with("\xEF\xBB\xBF") || base::isWellFormedUtf8(bytes))
        return bytes;
    // Converting empty input fails only on the charset itself, so this tells an unknown name apart
    // from bytes that are invalid in a known one.
    if (!platform::charsetToUtf8("", charset))
        return message(MessageId::CharsetUnknown, {verbatim(charsetDisplayName(charset))});
    std::optional<std::string> converted = platform::charsetToUtf8(bytes, charset);
    if (!converted)
        return message(MessageId::NotInCharset, {verbatim(charsetDisplayName(charset))});
    return std::move(*converted);
}

bool isNotUtf8(const Message& m) {
    if (m.id == MessageId::NotUtf8)
        return true;
    // readDataTableFile wraps a reader's message as InFile with the path first and the cause
    // second, so the cause is looked for there.
    return m.id == MessageId::InFile && m.args.size() == 2 && m.args[1].id == MessageId::NotUtf8;
}

std::vector<std::string> previewRows(const DataTable& table, std::size_t rows, std::size_t maxChars) {
    std::vector<std::string> lines;
    for (std::size_t row = 0; row < table.rowCount() && row < rows; ++row) {
        std::string line;
        // maskedRow gives the values as the user sees them, with secret columns masked.
        for (const auto& [column, value] : maskedRow(table, row)) {
            if (!line.empty())
                line += ", ";
            line += column + ": " + value;
        }
        lines.push_back(cutToChars(std::move(line), maxChars));
    }
    return lines;
}

} // namespace zelvane::data
