#include "data/data_table.h"

#include "platform/atomic_file.h"
#include "platform/json_read.h"
#include "platform/utf8.h"
#include "platform/utf8_path.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_set>

namespace zelvane::data {

namespace {

using platform::fail;
using platform::Failure;

// Far beyond any table a person keeps, and below what would exhaust a small machine's memory.
constexpr std::size_t kMaxTableBytes = std::size_t{1} << 30;

platform::Error invalid(std::string message) {
    return fail(Failure::InvalidInput, std::move(message));
}

std::string trimmedName(std::string_view name) {
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = name.find_last_not_of(" \t");
    return std::string(name.substr(first, last - first + 1));
}

// The separator the header line asks for: a comma when it holds one; otherwise a semicolon or a tab when
// it holds only that one; otherwise a comma (a table of one column). Nothing when it holds both.
std::optional<char> separatorOf(std::string_view text) {
    bool quoted = false, comma = false, semicolon = false, tab = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted)
            comma |= c == ',', semicolon |= c == ';', tab |= c == '\t';
    }
    if (comma)
        return ',';
    if (semicolon && tab)
        return std::nullopt;
    return semicolon ? ';' : tab ? '\t' : ',';
}

// One CSV record after another; cells unquoted as RFC 4180 says.
class CsvReader {
public:
    CsvReader(std::string_view text, char separator) : text_(text), sep_(separator) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    std::size_t line() const { return line_; }

    // The next record's cells. A line with nothing on it gives one empty cell.
    platform::Result<std::vector<std::string>> next() {
        std::vector<std::string> cells;
        std::string cell;
        for (;;) {
            if (pos_ < text_.size() && text_[pos_] == '"') {
                const std::size_t opened = line_;
                ++pos_;
                for (;;) {
                    if (pos_ >= text_.size())
                        return invalid("line " + std::to_string(opened) + ": a quoted cell is not closed");
                    const char c = text_[pos_++];
                    if (c == '"') {
                        if (pos_ < text_.size() && text_[pos_] == '"') {
                            cell += '"';
                            ++pos_;
                            continue;
                        }
                        break;
                    }
                    if (c == '\n')
                        ++line_;
                    cell += c;
                }
                if (pos_ < text_.size() && text_[pos_] != sep_ && text_[pos_] != '\n' && text_[pos_] != '\r')
                    return invalid("line " + std::to_string(line_) + ": text after a closing quote");
            } else {
                const std::size_t end = text_.find_first_of(std::string{sep_, '\n', '\r'}, pos_);
                const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
                cell.append(text_.substr(pos_, stop - pos_));
                pos_ = stop;
            }
            cells.push_back(std::move(cell));
            cell.clear();
            if (pos_ >= text_.size())
                return cells;
            const char c = text_[pos_++];
            if (c == sep_)
                continue;
            // A line break: CRLF, LF or a lone CR.
            if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
                ++pos_;
            ++line_;
            return cells;
        }
    }

private:
    std::string_view text_;
    char sep_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
};

bool blankRecord(const std::vector<std::string>& cells) {
    return cells.size() == 1 && cells[0].empty();
}

platform::Status setColumnsChecked(DataTable& table, std::vector<std::string> names) {
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            return invalid("column " + std::to_string(i + 1) + " has no name");
        if (!seen.insert(names[i]).second)
            return invalid("column \"" + names[i] + "\" is named twice");
    }
    if (!seen.contains(kProfileIdColumn))
        return invalid(std::string("the table has no \"") + kProfileIdColumn + "\" column");
    table.setColumns(std::move(names));
    return {};
}

platform::Result<DataTable> readCsv(std::string_view text) {
    const auto separator = separatorOf(text);
    if (!separator)
        return invalid("the header line holds both semicolons and tabs: cannot tell which one separates columns");
    CsvReader reader(text, *separator);
    DataTable table;
    bool header = true;
    while (!reader.atEnd()) {
        const std::size_t line = reader.line();
        auto cells = reader.next();
        if (!cells)
            return cells.error();
        if (blankRecord(*cells))
            continue;
        if (header) {
            std::vector<std::string> names;
            for (const auto& cell : *cells)
                names.push_back(trimmedName(cell));
            // Spreadsheets may end the header with empty cells: they name no column.
            while (!names.empty() && names.back().empty())
                names.pop_back();
            if (auto set = setColumnsChecked(table, std::move(names)); !set)
                return set.error();
            header = false;
            continue;
        }
        const std::size_t width = table.columns().size();
        if (cells->size() > width &&
            std::any_of(cells->begin() + static_cast<std::ptrdiff_t>(width), cells->end(),
                        [](const std::string& c) { return !c.empty(); }))
            return invalid("line " + std::to_string(line) + ": more cells than the header has columns (" +
                           std::to_string(cells->size()) + " > " + std::to_string(width) + ")");
        for (std::size_t i = 0; i < std::min(width, cells->size()); ++i)
            table.addCell((*cells)[i]);
        table.endRow(line);
    }
    if (header)
        return invalid("the table is empty: no header line");
    return table;
}

std::optional<std::string> jsonCell(const nlohmann::ordered_json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return std::string();
    if (value.is_number() || value.is_boolean())
        return value.dump();
    return std::nullopt;
}

platform::Result<DataTable> readJson(std::string_view text) {
    const auto json = platform::readJsonLenient(text);
    if (!json || !json->is_array())
        return invalid("the table is not a JSON array of objects");
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < json->size(); ++i) {
        const auto& object = (*json)[i];
        if (!object.is_object())
            return invalid("entry " + std::to_string(i + 1) + " is not an object");
        for (const auto& [key, value] : object.items())
            if (seen.insert(key).second)
                names.push_back(key);
    }
    if (names.empty() && json->empty())
        return invalid("the table is empty: no rows");
    DataTable table;
    if (auto set = setColumnsChecked(table, names); !set)
        return set.error();
    for (std::size_t i = 0; i < json->size(); ++i) {
        const auto& object = (*json)[i];
        for (const auto& name : names) {
            const auto found = object.find(name);
            if (found == object.end()) {
                table.addCell(std::nullopt);
                continue;
            }
            const auto value = jsonCell(*found);
            if (!value)
                return invalid("entry " + std::to_string(i + 1) + ", \"" + name +
                               "\": a value must be text, a number, true, false or null");
            table.addCell(*value);
        }
        table.endRow(i + 1);
    }
    return table;
}

} // namespace

bool isSecretColumn(std::string_view column) {
    return column.starts_with(kSecretPrefix);
}

void DataTable::setColumns(std::vector<std::string> columns) {
    columns_ = std::move(columns);
    profileColumn_ = column(kProfileIdColumn).value_or(0);
}

void DataTable::addCell(std::optional<std::string_view> value) {
    if (value)
        text_.append(*value);
    cellEnds_.push_back(text_.size());
    present_.push_back(value.has_value());
}

void DataTable::endRow(std::size_t line) {
    const std::size_t end = (rowLines_.size() + 1) * columns_.size();
    while (cellEnds_.size() < end)
        addCell(std::nullopt);
    rowLines_.push_back(line);
}

std::optional<std::size_t> DataTable::column(std::string_view name) const {
    const auto found = std::find(columns_.begin(), columns_.end(), name);
    if (found == columns_.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - columns_.begin());
}

std::optional<std::string_view> DataTable::cell(std::size_t row, std::size_t column) const {
    if (row >= rowCount() || column >= columns_.size())
        return std::nullopt;
    const std::size_t at = row * columns_.size() + column;
    if (!present_[at])
        return std::nullopt;
    const std::size_t begin = at == 0 ? 0 : cellEnds_[at - 1];
    return std::string_view(text_).substr(begin, cellEnds_[at] - begin);
}

std::optional<std::string_view> DataTable::cell(std::size_t row, std::string_view name) const {
    const auto at = column(name);
    if (!at)
        return std::nullopt;
    return cell(row, *at);
}

std::string_view DataTable::profileId(std::size_t row) const {
    return cell(row, profileColumn_).value_or(std::string_view());
}

std::optional<std::size_t> DataTable::rowFor(std::string_view profileId) const {
    if (!profileId.empty())
        if (const auto found = byProfile_.find(std::string(profileId)); found != byProfile_.end())
            return found->second;
    return defaultsRow_;
}

std::vector<std::string> DataTable::profileIds() const {
    std::vector<std::string> ids;
    for (std::size_t row = 0; row < rowCount(); ++row)
        if (const auto id = profileId(row); !id.empty())
            ids.emplace_back(id);
    return ids;
}

std::string DataTable::rowName(std::size_t row) const {
    std::string name = "row " + std::to_string(row + 1) + " (" + (csv_ ? "line " : "entry ") +
                       std::to_string(row < rowLines_.size() ? rowLines_[row] : 0);
    const auto id = profileId(row);
    name += id.empty() ? std::string(", the defaults row") : ", profile " + std::string(id);
    return name + ")";
}

platform::Result<DataTable> readDataTable(std::string_view bytes) {
    if (bytes.size() > kMaxTableBytes)
        return invalid("the table is larger than 1 GiB");
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    if (platform::wellFormedUtf8(bytes) != bytes)
        return invalid("the table is not UTF-8 text (a spreadsheet's \"CSV UTF-8\" is; a GBK or other legacy "
                       "file is not read, so that no value is typed wrongly): save it as UTF-8");
    const auto first = bytes.find_first_not_of(" \t\r\n");
    const bool json = first != std::string_view::npos && bytes[first] == '[';
    auto table = json ? readJson(bytes) : readCsv(bytes);
    if (!table)
        return table;
    DataTable& t = *table;
    t.csv_ = !json;
    // Each profile at most one row, and at most one defaults row: which one to use is never guessed.
    for (std::size_t row = 0; row < t.rowCount(); ++row) {
        const auto id = t.profileId(row);
        if (id.empty()) {
            if (t.defaultsRow_)
                return invalid(t.rowName(row) + ": a second row without a profile_id (" + t.rowName(*t.defaultsRow_) +
                               " is the defaults row)");
            t.defaultsRow_ = row;
        } else if (!t.byProfile_.emplace(std::string(id), row).second) {
            return invalid(t.rowName(row) + ": profile " + std::string(id) + " has a row already");
        }
    }
    return table;
}

platform::Result<DataTable> readDataTableFile(const std::string& path) {
    auto bytes = platform::readWholeFile(platform::pathFromUtf8(path));
    if (!bytes)
        return fail(Failure::Io, "cannot read data file " + path + ": " + bytes.error().message);
    auto table = readDataTable(*bytes);
    if (!table)
        return fail(table.error().kind, "data file " + path + ": " + table.error().message);
    return table;
}

} // namespace zelvane::data
