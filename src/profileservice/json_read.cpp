#include "profileservice/json_read.h"

#include <sstream>

namespace zelvane::profileservice::detail {

std::optional<nlohmann::ordered_json> readJsonLenient(std::string_view text) {
    try {
        std::istringstream in{std::string(text)};
        nlohmann::ordered_json value;
        in >> value; // the stream reader stops after the first value
        return value;
    } catch (const nlohmann::ordered_json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> memberText(const nlohmann::ordered_json& object, const char* name) {
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return it->get<std::string>();
    return it->dump();
}

} // namespace zelvane::profileservice::detail
