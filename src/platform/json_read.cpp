#include "platform/json_read.h"

#include <sstream>

namespace zelvane::platform {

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

} // namespace zelvane::platform
