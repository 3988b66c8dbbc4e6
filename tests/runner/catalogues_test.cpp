// Every catalogue of the program keeps the catalogue rules (base/catalogue.h): a row for every id, in
// order, both texts, the same placeholders in both languages and none left unused.
#include "data/message.h"
#include "platform/atomic_file.h"
#include "report/report_merge.h"
#include "runner/string_table.h"
#include "script/notice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zelvane {
namespace {

TEST(Catalogues, EveryCatalogueKeepsTheRules) {
    struct Checked {
        const char* name;
        std::vector<std::string> faults;
    } catalogues[] = {
        {"runner::StringTable", runner::stringCatalogue().faults(runner::StringId::IDS_1, runner::kStringIdCount)},
        {"script::Notice", script::noticeCatalogue().faults(script::NoticeId::StepWarning, script::kNoticeIdCount)},
        // Verbatim messages have no template.
        {"data::Message", data::messageCatalogue().faults(data::MessageId::FileNotRead, data::kMessageIdCount - 1)},
        {"platform::FileError",
         platform::fileErrorCatalogue().faults(platform::FileError::Kind::CannotRead, platform::kFileErrorKindCount)},
        {"report::ReportFileError", report::reportFileCatalogue().faults(report::ReportFileText::NotAReport, 1)},
    };
    for (const Checked& catalogue : catalogues) {
        SCOPED_TRACE(catalogue.name);
        EXPECT_THAT(catalogue.faults, testing::IsEmpty());
    }
}

} // namespace
} // namespace zelvane
