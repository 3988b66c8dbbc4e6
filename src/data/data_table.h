#pragma once
// A table of values for each profile, read from a CSV file (as spreadsheets write it: quoted cells,
// doubled quotes, line breaks inside quotes; comma, or semicolon or tab when the header line holds that
// one and no comma; UTF-8 with or without a byte order mark) or from a JSON array of objects.
// The column "profile_id" binds a row to a profile; one row with an empty profile_id holds the defaults
// for profiles that have no row of their own.
// Failures come back as a Message (base::Result<T, Message>) that names the line, row or column, in
// English or Chinese; nothing is guessed: a table that cannot be read exactly is not read at all.
// A table file is user input read whole: one above kMaxDataFileBytes is refused before it is read.
// Reading costs about the file's size twice (its bytes and the cells) plus 8 bytes a cell; nothing is
// copied a third time, and the JSON form is read without building a document of it.
// Pure functions and a plain value type, any thread.

#include "data/message.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelvane::data {

inline constexpr const char* kProfileIdColumn = "profile_id";
// A column whose name starts so holds secrets: its values are masked wherever they would be shown.
inline constexpr const char* kSecretPrefix = "secret_";

// The most a data table file may hold (128 MiB): twice the bound on scripts, so that the JSON form of a
// 50 MB spreadsheet table (about 1.5 times its size: every row repeats the column names) is read too. That is
// over a million rows of 100 bytes, far more profiles than an account has; reading it costs about 2.4 times
// its size in memory and a second or two of CPU (bench/data_table_bench.cpp).
inline constexpr std::uintmax_t kMaxDataFileBytes = 128u * 1024 * 1024;
// The most cells a line (or columns a table) may have: a spreadsheet's own limit (16,384 columns).
inline constexpr std::size_t kMaxDataColumns = 16384;
// The most cells (rows times columns, absent ones included) a table may have: 8 bytes each, so at most
// 256 MiB of them, where a file within its size bound could otherwise ask for terabytes (a wide header
// over many short rows, or a JSON array whose every entry brings new member names).
inline constexpr std::size_t kMaxDataCells = std::size_t{32} * 1024 * 1024;

bool isSecretColumn(std::string_view column);

// Cells are kept in one buffer, each as where it begins and ends there (a 50 MB table costs about its size
// plus 8 bytes a cell).
class DataTable {
public:
    const std::vector<std::string>& columns() const { return columns_; } // file order, distinct, named
    std::size_t rowCount() const { return rowLines_.size(); }

    // The column's position, or nothing.
    std::optional<std::size_t> column(std::string_view name) const;
    // A row's cell, or nothing when the row does not have it (a CSV row with fewer cells than the header,
    // a JSON object without the member): absent, which is not the same as empty.
    std::optional<std::string_view> cell(std::size_t row, std::size_t column) const;
    std::optional<std::string_view> cell(std::size_t row, std::string_view column) const;
    // The row's profile_id ("" when absent).
    std::string_view profileId(std::size_t row) const;
    // The row bound to profileId, else the defaults row (empty profile_id), else nothing.
    std::optional<std::size_t> rowFor(std::string_view profileId) const;
    // The profile IDs of the rows that have one, in table order.
    std::vector<std::string> profileIds() const;
    // How a row is named in messages: "row 3 (line 4, profile p1)".
    Message rowMessage(std::size_t row) const;
    std::string rowName(std::size_t row) const { return rowMessage(row).text(); }

    // Building (the CSV reader): the columns first, then each row's cells in column order.
    void setColumns(std::vector<std::string> columns);
    void addCell(std::optional<std::string_view> value);
    void endRow(std::size_t line); // pads the row with absent cells

private:
    struct Span {
        std::uint32_t begin = kAbsent;
        std::uint32_t end = kAbsent;
    };
    static constexpr std::uint32_t kAbsent = UINT32_MAX; // no table reaches 4 GiB (kMaxDataFileBytes)

    std::vector<std::string> columns_;
    std::string text_;                  // every cell's bytes
    std::vector<Span> cells_;           // rowCount() * columns().size(), row by row
    std::vector<std::size_t> rowLines_; // CSV: the line a row starts on; JSON: its place from 1
    std::size_t profileColumn_ = 0;
    bool csv_ = true;
    std::vector<std::uint32_t> byProfile_; // the rows with a profile_id, ordered by it (filled by the checks)
    std::optional<std::size_t> defaultsRow_;
    friend class JsonTableReader;
    friend base::Result<DataTable, Message> readDataTable(std::string_view bytes);
};

// Reads a table from its bytes: a JSON array when the first character that is not blank is "[",
// CSV otherwise. Checks that there is a profile_id column, that no column is named twice, that no
// row has more cells than the header, and that no profile has two rows.
// A table larger than kMaxDataFileBytes is refused.
base::Result<DataTable, Message> readDataTable(std::string_view bytes);

// readDataTable on a file's bytes; the error names the file. A file larger than kMaxDataFileBytes is refused
// before it is read ("cannot read data file FILE: larger than 64 MiB"). The bytes are read in charset
// (data_encoding.h: tableTextAsUtf8); UTF-8, the default, takes them as they are.
base::Result<DataTable, Message> readDataTableFile(const std::string& path, const std::string& charset = "utf-8");

} // namespace zelvane::data
