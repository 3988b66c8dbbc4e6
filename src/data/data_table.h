#pragma once
// A table of values for each profile, read from a CSV file (as spreadsheets write it: quoted cells,
// doubled quotes, line breaks inside quotes; comma, or semicolon or tab when the header line holds that
// one and no comma; UTF-8 with or without a byte order mark) or from a JSON array of objects.
// The column "profile_id" binds a row to a profile; one row with an empty profile_id holds the defaults
// for profiles that have no row of their own.
// Failures come back as platform::Error (kind InvalidInput or Io) with a text that names the line, row or
// column; nothing is guessed: a table that cannot be read exactly is not read at all.
// Pure functions and a plain value type, any thread.

#include "platform/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelvane::data {

inline constexpr const char* kProfileIdColumn = "profile_id";
// A column whose name starts so holds secrets: its values are masked wherever they would be shown.
inline constexpr const char* kSecretPrefix = "secret_";

bool isSecretColumn(std::string_view column);

// Cells are kept in one buffer (a 50 MB table costs about its size plus a few bytes a cell).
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
    std::string rowName(std::size_t row) const;

    // Building (the readers): the columns first, then each row's cells in column order.
    void setColumns(std::vector<std::string> columns);
    void addCell(std::optional<std::string_view> value);
    void endRow(std::size_t line); // pads the row with absent cells

private:
    std::vector<std::string> columns_;
    std::string text_;                    // every cell's bytes, one after the other
    std::vector<std::size_t> cellEnds_;   // end of each cell in text_, rowCount() * columns().size()
    std::vector<bool> present_;           // per cell
    std::vector<std::size_t> rowLines_;   // CSV: the line a row starts on; JSON: its place from 1
    std::size_t profileColumn_ = 0;
    bool csv_ = true;
    std::unordered_map<std::string, std::size_t> byProfile_; // filled by the reader's checks
    std::optional<std::size_t> defaultsRow_;
    friend platform::Result<DataTable> readDataTable(std::string_view bytes);
};

// Reads a table from its bytes: a JSON array when the first character that is not blank is "[",
// CSV otherwise. Checks that there is a profile_id column, that no column is named twice, that no
// row has more cells than the header, and that no profile has two rows.
platform::Result<DataTable> readDataTable(std::string_view bytes);

// readDataTable on a file's bytes; the error names the file.
platform::Result<DataTable> readDataTableFile(const std::string& path);

} // namespace zelvane::data
