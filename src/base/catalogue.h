#pragma once
// A catalogue of user-facing texts: a table of rows, each an id with its English and Simplified Chinese
// text, in the order of the ids. A text may hold the placeholders %1 to %9, filled in one pass
// (base/text_template.h): a value that itself holds "%2" goes in as it is. The runner's string table, the
// script module's notices and the data module's messages are catalogues; each module keeps its ids and
// texts, and the catalogue looks them up. faults() says what breaks the rules every catalogue keeps (the
// catalogues' test reads it). Constant tables, any thread.

#include "base/language.h"
#include "base/text_template.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::base {

template <typename Id> struct CatalogueRow {
    Id id;
    std::string_view english;
    std::string_view chinese;

    constexpr std::string_view text(Language language) const {
        return language == Language::SimplifiedChinese ? chinese : english;
    }
};

// The rules a catalogue's rows keep, checked over rows that should cover the ids first .. first + count - 1:
// every id has a row, in id order; both texts are non-empty; both use the same placeholders, and those
// are %1 .. %n without a gap (a value the caller passes is always shown). Each fault is one line naming
// the row; none when the rows keep every rule.
std::vector<std::string> catalogueFaults(std::span<const std::size_t> ids, std::span<const std::string_view> english,
                                         std::span<const std::string_view> chinese, std::size_t first,
                                         std::size_t count);

template <typename Id, std::size_t N> class Catalogue {
public:
    using Row = CatalogueRow<Id>;

    // rows cover the ids from rows[0].id on, one row each, in order.
    constexpr explicit Catalogue(const std::array<Row, N>& rows) : rows_(rows) {}

    constexpr std::string_view text(Id id, Language language) const { return row(id).text(language); }

    // The text of id in language with %n filled by append(out, n - 1) for n <= count.
    template <typename Append> std::string fill(Id id, Language language, std::size_t count, Append&& append) const {
        return fillPlaceholders(text(id, language), count, std::forward<Append>(append));
    }
    std::string format(Id id, Language language, std::initializer_list<std::string_view> values) const {
        return fill(id, language, values.size(), [&](std::string& out, std::size_t n) { out += *(values.begin() + n); });
    }

    // What breaks the catalogue rules when the ids run from first to first + count - 1.
    std::vector<std::string> faults(Id first, std::size_t count) const {
        std::array<std::size_t, N> ids{};
        std::array<std::string_view, N> english{}, chinese{};
        for (std::size_t i = 0; i < N; ++i) {
            ids[i] = static_cast<std::size_t>(rows_[i].id);
            english[i] = rows_[i].english;
            chinese[i] = rows_[i].chinese;
        }
        return catalogueFaults(ids, english, chinese, static_cast<std::size_t>(first), count);
    }

private:
    constexpr const Row& row(Id id) const {
        const std::size_t index = static_cast<std::size_t>(id) - static_cast<std::size_t>(rows_[0].id);
        assert(index < N && rows_[index].id == id);
        return rows_[index];
    }

    std::array<Row, N> rows_;
};

} // namespace zelvane::base
