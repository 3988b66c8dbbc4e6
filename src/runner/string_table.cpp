#include "runner/string_table.h"

#include <array>
#include <string_view>

namespace zelvane::runner {

namespace {

struct Entry {
    StringId id;
    std::string_view english, chinese;
};

// In StringId order.
constexpr std::array<Entry, 7> kEntries{{
    {StringId::IDS_1, "brennix automation port is open .", "Brennix 自动化端口开放正常。"},
    {StringId::IDS_2, "Brennix automation port cannot be connected, please check.",
     "Brennix 自动化端口连不上,请检查。"},
    {StringId::IDS_3, "Brennix API token test succeeded.", "Brennix API Token 测试正常。"},
    {StringId::IDS_4, "Brennix API token test failed.", "Brennix API Token 测试失败。"},
    {StringId::IDS_5, "Automated testing has been completed.", "自动化测试已经完成"},
    {StringId::IDS_6, "Start online reading profile list...", "开始线上读取配置文件列表..."},
    {StringId::IDS_7, "Start automated test task...", "开始自动化测试任务..."},
}};

constexpr bool inIdOrder() {
    for (std::size_t i = 0; i < kEntries.size(); ++i)
        if (static_cast<std::size_t>(kEntries[i].id) != i)
            return false;
    return true;
}
static_assert(inIdOrder(), "the string table is indexed by StringId");

} // namespace

std::string StringTable::lookup(StringId id, Language language) {
    const Entry& e = kEntries[static_cast<std::size_t>(id)];
    return std::string(language == Language::SimplifiedChinese ? e.chinese : e.english);
}

std::string StringTable::lookup(StringId id) const {
    return lookup(id, language());
}

} // namespace zelvane::runner
