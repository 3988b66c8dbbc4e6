/*
 * Reads one member of a parsed service answer as text, for both the local and online API parsers.
 */
#include "profileservice/json_read.h"

namespace zelvane::profileservice::detail {

std::optional<std::string> memberText(const nlohmann::ordered_json& object, const char* name) {
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return it->get<std::string>();
    // A number 5 gives "5" and true gives "true"; an array or object gives its compact JSON text.
    return it->dump();
}

} // namespace zelvane::profileservice::detail
