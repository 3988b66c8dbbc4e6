/*
 * Checks a catalogue's parallel columns of ids, English texts and Chinese texts, and returns one
 * readable line per broken rule. Each row is compared with its expected id and checked for empty
 * texts. Its placeholders, gathered as bit sets, are compared between the languages and tested for
 * gaps.
 */
#include "base/catalogue.h"

#include <bitset>

namespace zelvane::base {

namespace {

// The placeholder numbers a text uses (bit n - 1 for %n).
std::bitset<9> placeholders(std::string_view text) {
    std::bitset<9> used;
    // A trailing "%" or "%0" sets no bit; "%3" sets bit 2.
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9')
            used.set(static_cast<std::size_t>(text[i + 1] - '1'));
    return used;
}

std::string names(const std::bitset<9>& used) {
    std::string out;
    for (std::size_t n = 0; n < used.size(); ++n)
        if (used.test(n))
            out += (out.empty() ? "%" : " %") + std::to_string(n + 1);
    // Bits 0 and 2 give "%1 %3".
    return out.empty() ? "none" : out;
}

} // namespace

std::vector<std::string> catalogueFaults(std::span<const std::size_t> ids, std::span<const std::string_view> english,
                                         std::span<const std::string_view> chinese, std::size_t first,
                                         std::size_t count) {
    std::vector<std::string> faults;
    if (ids.size() != count)
        faults.push_back(std::to_string(count) + " ids, " + std::to_string(ids.size()) + " rows");
    // english and chinese are read at the same index as ids, so both must hold at least ids.size()
    // entries.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string row = "row " + std::to_string(i) + " (id " + std::to_string(ids[i]) + ")";
        if (ids[i] != first + i)
            faults.push_back(row + ": id " + std::to_string(first + i) + " expected here");
        if (english[i].empty())
            faults.push_back(row + ": no English text");
        if (chinese[i].empty())
            faults.push_back(row + ": no Chinese text");
        const auto inEnglish = placeholders(english[i]), inChinese = placeholders(chinese[i]);
        if (inEnglish != inChinese)
            faults.push_back(row + ": placeholders " + names(inEnglish) + " in English, " + names(inChinese) +
                             " in Chinese");
        // %1 .. %n with no gap: a gap is a value the caller passes and no language shows.
        const auto used = inEnglish | inChinese;
        // A gap-free set is a run of low bits, the only case where x & (x + 1) is 0: %1 %2 gives
        // 011 & 100 = 0, while %1 %3 gives 101 & 110 = 100.
        if (used.to_ulong() & (used.to_ulong() + 1))
            faults.push_back(row + ": placeholders " + names(used) + " leave one unused");
    }
    return faults;
}

} // namespace zelvane::base
