// A data table file (CSV or JSON) as --data and the window's "Data file" read it, then every cell of
// every row, each row's binding, and the same bytes as step content with variables filled from the
// first row.

#include "fuzz_support.h"

#include "data/data_table.h"
#include "data/variables.h"

#include <cstdlib>
#include <string_view>

using namespace zelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto table = data::readDataTable(bytes);
    if (table) {
        for (std::size_t row = 0; row < table->rowCount(); ++row) {
            for (std::size_t column = 0; column < table->columns().size(); ++column)
                if (const auto cell = table->cell(row, column); cell && cell->size() > size)
                    std::abort(); // a cell is never more than the file held
            (void)table->rowName(row);
            // Every row with a profile ID is the row that ID binds to.
            const std::string_view id = table->profileId(row);
            if (!id.empty() && table->rowFor(id) != row)
                std::abort();
        }
    }
    const auto names = data::variablesIn(bytes);
    const auto expanded = data::expandVariables(bytes, [&](std::string_view name) -> std::optional<std::string> {
        if (!table || table->rowCount() == 0)
            return std::nullopt;
        const auto cell = table->cell(0, name);
        return cell ? std::optional<std::string>(*cell) : std::nullopt;
    });
    // Well-formed variables expand or name a missing one; malformed ones fail both ways alike.
    if (!names && expanded)
        std::abort();
    return 0;
}
