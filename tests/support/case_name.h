#pragma once
// Names for rows of parameterised tests: "<index>_<label>", the label cut to a few letters and digits, so
// test lists (and CTest, which shows every name in full) stay short and readable, and the index keeps
// names unique whatever the labels.

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace zelvane::test {

inline std::string caseName(std::size_t index, std::string_view label, std::size_t maxLength = 24) {
    std::string name = std::to_string(index) + "_";
    for (unsigned char c : label) {
        if (name.size() >= maxLength)
            break;
        if (std::isalnum(c))
            name += static_cast<char>(c);
        else if (name.back() != '_')
            name += '_';
    }
    while (name.back() == '_')
        name.pop_back();
    return name;
}

} // namespace zelvane::test
