#include "data/data_table.h"

#include "platform/atomic_file.h"
#include "base/json_read.h"
#include "base/utf8.h"
#include "data/data_encoding.h"
#include "platform/utf8_path.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zelvane::data {

namespace {

using base::Failure;

static_assert(kMaxDataFileBytes < UINT32_MAX, "cell offsets are 32 bits");

Message number(std::size_t n) {
    return verbatim(std::to_string(n));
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
    CsvReader(std::string_view text, char separator) : text_(text), stops_{separator, '\n', '\r'} {}

    bool atEnd() const { return pos_ >= text_.size(); }
    std::size_t line() const { return line_; }

    // The next record's cells into cells (cleared first; its strings are reused). A line with nothing on it
    // gives one empty cell.
    std::optional<Message> next(std::vector<std::string>& cells) {
        std::size_t count = 0;
        const char sep = stops_[0];
        for (;;) {
            if (count == kMaxDataColumns)
                return message(MessageId::TooManyColumns, {number(line_), number(kMaxDataColumns)});
            if (count == cells.size())
                cells.emplace_back();
            std::string& cell = cells[count++];
            cell.clear();
            if (pos_ < text_.size() && text_[pos_] == '"') {
                const std::size_t opened = line_;
                ++pos_;
                for (;;) {
                    if (pos_ >= text_.size())
                        return message(MessageId::QuoteNotClosed, {number(opened)});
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
                if (pos_ < text_.size() && text_[pos_] != sep && text_[pos_] != '\n' && text_[pos_] != '\r')
                    return message(MessageId::TextAfterQuote, {number(line_)});
            } else {
                const std::size_t end = text_.find_first_of(std::string_view(stops_, 3), pos_);
                const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
                cell.append(text_.substr(pos_, stop - pos_));
                pos_ = stop;
            }
            if (pos_ >= text_.size())
                break;
            const char c = text_[pos_++];
            if (c == sep)
                continue;
            // A line break: CRLF, LF or a lone CR.
            if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
                ++pos_;
            ++line_;
            break;
        }
        cells.resize(count);
        return std::nullopt;
    }

private:
    std::string_view text_;
    char stops_[3]; // the separator, then the line breaks
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
};

bool blankRecord(const std::vector<std::string>& cells) {
    return cells.size() == 1 && cells[0].empty();
}

std::optional<Message> checkColumns(const std::vector<std::string>& names) {
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            return message(MessageId::ColumnUnnamed, {number(i + 1)});
        if (!seen.insert(names[i]).second)
            return message(MessageId::ColumnTwice, {verbatim(names[i])});
    }
    if (!seen.contains(kProfileIdColumn))
        return message(MessageId::NoProfileColumn, {verbatim(kProfileIdColumn)});
    return std::nullopt;
}

std::optional<Message> readCsv(std::string_view text, DataTable& table) {
    const auto separator = separatorOf(text);
    if (!separator)
        return message(MessageId::SeparatorsMixed);
    CsvReader reader(text, *separator);
    bool header = true;
    std::vector<std::string> cells;
    while (!reader.atEnd()) {
        const std::size_t line = reader.line();
        if (auto refused = reader.next(cells))
            return refused;
        if (blankRecord(cells))
            continue;
        if (header) {
            std::vector<std::string> names;
            for (const auto& cell : cells)
                names.push_back(trimmedName(cell));
            // Spreadsheets may end the header with empty cells: they name no column.
            while (!names.empty() && names.back().empty())
                names.pop_back();
            if (auto refused = checkColumns(names))
                return refused;
            table.setColumns(std::move(names));
            header = false;
            continue;
        }
        const std::size_t width = table.columns().size();
        if ((table.rowCount() + 1) * width > kMaxDataCells)
            return message(MessageId::TooManyCells, {number(kMaxDataCells)});
        if (cells.size() > width && std::any_of(cells.begin() + static_cast<std::ptrdiff_t>(width), cells.end(),
                                                [](const std::string& c) { return !c.empty(); }))
            return message(MessageId::RowTooLong, {number(line), number(cells.size()), number(width)});
        for (std::size_t i = 0; i < std::min(width, cells.size()); ++i)
            table.addCell(cells[i]);
        table.endRow(line);
    }
    if (header)
        return message(MessageId::NoHeader);
    return std::nullopt;
}

} // namespace

// Reads a JSON array of objects as the parser meets it, without building a document: each member's value
// goes straight into the table's text, and the columns are every member name in the order first met. The
// checks come in the order a reader of the whole document would make them: a syntax error first, then an
// entry that is no object, an empty array, the columns, and last a value that is no text, number, true,
// false or null (the first entry's, the first column's).
class JsonTableReader final : public nlohmann::json_sax<nlohmann::ordered_json> {
public:
    using Json = nlohmann::ordered_json;

    explicit JsonTableReader(DataTable& table) : table_(table) {}

    std::optional<Message> read(std::string_view text) {
        // Nested deeper than the lenient JSON reader takes: not JSON either.
        if (!base::jsonNestingWithin(text))
            return message(MessageId::NotJsonTable);
        // Not strict: what follows the array is not looked at, as for every JSON this program reads.
        const bool parsed = Json::sax_parse(text.begin(), text.end(), this, nlohmann::detail::input_format_t::json, false);
        if (tooManyColumns_)
            return message(MessageId::TooManyNames, {number(entry_ + 1), number(kMaxDataColumns)});
        if (tooManyCells_)
            return message(MessageId::TooManyCells, {number(kMaxDataCells)});
        if (!parsed || !done_)
            return message(MessageId::NotJsonTable);
        if (notObject_)
            return message(MessageId::EntryNotObject, {number(*notObject_ + 1)});
        if (entries_ == 0)
            return message(MessageId::NoRows);
        if (auto refused = checkColumns(names_))
            return refused;
        if (badValue_)
            return message(MessageId::ValueNotScalar,
                           {number(badValue_->first + 1), verbatim(names_[badValue_->second])});
        if (entries_ > kMaxDataCells / names_.size())
            return message(MessageId::TooManyCells, {number(kMaxDataCells)});
        table_.setColumns(std::move(names_));
        const std::size_t width = table_.columns_.size();
        table_.cells_.assign(entries_ * width, DataTable::Span{});
        for (const Pending& p : pending_) // a name given twice in one object: the later value, as a document has it
            table_.cells_[p.entry * width + p.column] = p.span;
        pending_ = {};
        for (std::size_t i = 0; i < entries_; ++i)
            table_.rowLines_.push_back(i + 1);
        return std::nullopt;
    }

    bool null() override { return value({}); }
    bool boolean(bool v) override { return value(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override { return value(Json(v).dump()); }
    bool number_unsigned(number_unsigned_t v) override { return value(Json(v).dump()); }
    bool number_float(number_float_t v, const string_t&) override { return value(Json(v).dump()); }
    bool string(string_t& v) override { return value(v); }
    bool binary(binary_t&) override { return nested(); }

    bool start_object(std::size_t) override {
        if (depth_ == 1) {
            startEntry();
            inObject_ = true;
        } else if (depth_ == 0)
            return false; // not an array
        else
            nested();
        ++depth_;
        return true;
    }
    bool key(string_t& name) override {
        if (depth_ != 2)
            return true;
        const auto [at, added] = columnOf_.try_emplace(name, names_.size());
        if (added) {
            if (names_.size() == kMaxDataColumns) {
                tooManyColumns_ = true;
                return false;
            }
            names_.push_back(name);
        }
        column_ = at->second;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 1) {
            startEntry();
            noteNotObject();
        } else if (depth_ >= 2) {
            nested();
        }
        ++depth_;
        return true;
    }
    bool end_array() override {
        if (--depth_ == 0)
            done_ = true;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Pending { // 16 bytes a cell until the columns are known
        std::uint32_t entry;
        std::uint32_t column;
        DataTable::Span span;
    };

    void startEntry() {
        entry_ = entries_++;
        inObject_ = false;
    }
    void noteNotObject() {
        if (!notObject_)
            notObject_ = entry_;
    }
    // A value that is an object or an array: as a member's value, one that cannot be a cell.
    bool nested() {
        if (depth_ == 2 && inObject_ && (!badValue_ || (badValue_->first == entry_ && column_ < badValue_->second)))
            badValue_ = std::pair{entry_, column_};
        return true;
    }
    bool value(std::string_view text) {
        if (depth_ == 1) { // an entry that is text, a number, true, false or null
            startEntry();
            noteNotObject();
        } else if (depth_ == 2 && inObject_) {
            const auto begin = static_cast<std::uint32_t>(table_.text_.size());
            table_.text_.append(text);
            if (pending_.size() == kMaxDataCells) {
                tooManyCells_ = true;
                return false;
            }
            pending_.push_back({static_cast<std::uint32_t>(entry_),
                                static_cast<std::uint32_t>(column_),
                                {begin, static_cast<std::uint32_t>(table_.text_.size())}});
        }
        return true;
    }

    DataTable& table_;
    std::size_t depth_ = 0;
    bool done_ = false;
    std::size_t entries_ = 0;
    std::size_t entry_ = 0;
    std::size_t column_ = 0;
    bool inObject_ = false; // the entry being read is an object
    bool tooManyColumns_ = false;
    bool tooManyCells_ = false;
    std::vector<std::string> names_;
    std::unordered_map<std::string, std::size_t> columnOf_;
    std::vector<Pending> pending_;
    std::optional<std::size_t> notObject_;
    std::optional<std::pair<std::size_t, std::size_t>> badValue_; // entry, column
};

bool isSecretColumn(std::string_view column) {
    return column.starts_with(kSecretPrefix);
}

void DataTable::setColumns(std::vector<std::string> columns) {
    columns_ = std::move(columns);
    profileColumn_ = column(kProfileIdColumn).value_or(0);
}

void DataTable::addCell(std::optional<std::string_view> value) {
    if (!value) {
        cells_.push_back(Span{});
        return;
    }
    const auto begin = static_cast<std::uint32_t>(text_.size());
    text_.append(*value);
    cells_.push_back(Span{begin, static_cast<std::uint32_t>(text_.size())});
}

void DataTable::endRow(std::size_t line) {
    const std::size_t end = (rowLines_.size() + 1) * columns_.size();
    if (cells_.size() < end)
        cells_.resize(end, Span{});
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
    const Span span = cells_[row * columns_.size() + column];
    if (span.begin == kAbsent)
        return std::nullopt;
    return std::string_view(text_).substr(span.begin, span.end - span.begin);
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
    if (!profileId.empty()) {
        const auto found =
            std::lower_bound(byProfile_.begin(), byProfile_.end(), profileId,
                             [this](std::uint32_t row, std::string_view id) { return this->profileId(row) < id; });
        if (found != byProfile_.end() && this->profileId(*found) == profileId)
            return *found;
    }
    return defaultsRow_;
}

std::vector<std::string> DataTable::profileIds() const {
    std::vector<std::string> ids;
    for (std::size_t row = 0; row < rowCount(); ++row)
        if (const auto id = profileId(row); !id.empty())
            ids.emplace_back(id);
    return ids;
}

Message DataTable::rowMessage(std::size_t row) const {
    const auto id = profileId(row);
    const Message line = number(row < rowLines_.size() ? rowLines_[row] : 0);
    if (id.empty())
        return message(csv_ ? MessageId::RowOnLineDefaults : MessageId::RowOfEntryDefaults, {number(row + 1), line});
    return message(csv_ ? MessageId::RowOnLine : MessageId::RowOfEntry,
                   {number(row + 1), line, verbatim(std::string(id))});
}

base::Result<DataTable, Message> readDataTable(std::string_view bytes) {
    if (bytes.size() > kMaxDataFileBytes)
        return message(MessageId::TableTooLarge, {verbatim(platform::sizeLimitText(kMaxDataFileBytes))});
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    if (!base::isWellFormedUtf8(bytes))
        return message(MessageId::NotUtf8);
    const auto first = bytes.find_first_not_of(" \t\r\n");
    const bool json = first != std::string_view::npos && bytes[first] == '[';
    base::Result<DataTable, Message> read = [&]() -> base::Result<DataTable, Message> {
        DataTable table;
        // Every cell's bytes fit in the text's size (quotes and escapes only shrink), so the cells' text is
        // made once, never moved to a larger buffer.
        table.text_.reserve(bytes.size());
        if (auto refused = json ? JsonTableReader(table).read(bytes) : readCsv(bytes, table))
            return std::move(*refused);
        return table;
    }();
    if (!read)
        return read;
    DataTable& t = *read;
    t.csv_ = !json;
    // Each profile at most one row, and at most one defaults row: which one to use is never guessed. The
    // first row in table order that breaks either is named.
    std::optional<std::size_t> secondDefaults;
    for (std::size_t row = 0; row < t.rowCount(); ++row) {
        if (!t.profileId(row).empty())
            t.byProfile_.push_back(static_cast<std::uint32_t>(row));
        else if (!t.defaultsRow_)
            t.defaultsRow_ = row;
        else if (!secondDefaults)
            secondDefaults = row;
    }
    std::stable_sort(t.byProfile_.begin(), t.byProfile_.end(),
                     [&t](std::uint32_t a, std::uint32_t b) { return t.profileId(a) < t.profileId(b); });
    std::optional<std::size_t> twice; // the first row, in table order, whose profile has a row before it
    for (std::size_t i = 1; i < t.byProfile_.size(); ++i)
        if (t.profileId(t.byProfile_[i]) == t.profileId(t.byProfile_[i - 1]) &&
            (i < 2 || t.profileId(t.byProfile_[i - 2]) != t.profileId(t.byProfile_[i])))
            if (!twice || t.byProfile_[i] < *twice)
                twice = t.byProfile_[i];
    if (secondDefaults && (!twice || *secondDefaults < *twice))
        return message(MessageId::SecondDefaultsRow, {t.rowMessage(*secondDefaults), t.rowMessage(*t.defaultsRow_)});
    if (twice)
        return message(MessageId::ProfileTwice, {t.rowMessage(*twice), verbatim(std::string(t.profileId(*twice)))});
    return read;
}

base::Result<DataTable, Message> readDataTableFile(const std::string& path, const std::string& charset) {
    auto bytes = platform::readWholeFile(platform::pathFromUtf8(path), kMaxDataFileBytes);
    if (!bytes && bytes.error().kind == platform::FileError::Kind::TooLarge)
        return message(MessageId::FileTooLarge, {verbatim(path), verbatim(platform::sizeLimitText(kMaxDataFileBytes))});
    if (!bytes)
        return message(MessageId::FileNotRead, {verbatim(path), verbatim(bytes.message())});
    auto text = tableTextAsUtf8(std::move(*bytes), charset); // UTF-8: the same bytes, moved
    if (!text)
        return message(MessageId::InFile, {verbatim(path), text.error()});
    auto table = readDataTable(*text);
    text = std::string(); // the file's text goes before the table is handed on
    if (!table)
        return message(MessageId::InFile, {verbatim(path), table.error()});
    return table;
}

} // namespace zelvane::data
