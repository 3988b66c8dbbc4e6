#include "runner/string_table.h"

#include <array>

namespace zelvane::runner {

namespace {

struct Entry {
    std::string_view id, english, chinese;
};

constexpr std::array<Entry, 7> kEntries{{
    {"IDS_1", "brennix automation port is open .", "Brennix 自动化端口开放正常。"},
    {"IDS_2", "Brennix automation port cannot be connected, please check.", "Brennix 自动化端口连不上,请检查。"},
    {"IDS_3", "Brennix API token test succeeded.", "Brennix API Token 测试正常。"},
    {"IDS_4", "Brennix API token test failed.", "Brennix API Token 测试失败。"},
    {"IDS_5", "Automated testing has been completed.", "自动化测试已经完成"},
    {"IDS_6", "Start online reading profile list...", "开始线上读取配置文件列表..."},
    {"IDS_7", "Start automated test task...", "开始自动化测试任务..."},
}};

} // namespace

std::string_view languageName(Language language) {
    return language == Language::SimplifiedChinese ? "Simplified Chinese" : "English";
}

std::string StringTable::lookup(std::string_view id, Language language) {
    for (const auto& e : kEntries)
        if (e.id == id)
            return std::string(language == Language::SimplifiedChinese ? e.chinese : e.english);
    return {};
}

std::string StringTable::lookup(std::string_view id) const { return lookup(id, language()); }

} // namespace zelvane::runner
