// DevTools Recorder recordings and Selenium IDE projects as a user imports them from a file: both readers
// (and the detection in front of them) on any bytes, plus the CSS-to-XPath conversion on the same text.
// The first byte picks the format asked for and whether a test is named.

#include "fuzz_support.h"

#include "script/action_catalogue.h"
#include "script/css_xpath.h"
#include "script/foreign_import.h"
#include "script/script_reader.h"

using namespace zelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto pick = fuzz::take<std::uint8_t>(data, size);
    const std::string_view text = fuzz::asText(data, size);
    constexpr script::ImportFormat kFormats[] = {script::ImportFormat::Auto, script::ImportFormat::DevTools,
                                                 script::ImportFormat::SeleniumIde};
    const script::ImportResult result =
        script::importForeign(text, kFormats[pick % 3], (pick & 4) ? std::string_view("t") : std::string_view());
    if (!result.error.empty()) {
        if (!result.steps.empty() || !result.warnings.empty())
            std::abort(); // an error imports nothing
        if (result.errorText(script::Language::English) != result.error)
            std::abort(); // the error's notice says in English what the error says
    } else if (result.format != script::ImportFormat::Script) {
        // Every step is a known action, and the script text carries exactly the steps.
        for (const script::Step& step : result.steps)
            if (!script::isCatalogued(step.type))
                std::abort();
        const auto elements = script::ReadScriptElements(result.scriptText, script::ScriptReading::Run);
        if (!elements || elements->size() != result.steps.size())
            std::abort();
        for (std::size_t i = 0; i < elements->size(); ++i)
            if ((*elements)[i].step != result.steps[i] || (*elements)[i].problem != script::StepProblem::None)
                std::abort();
        for (const script::ImportWarning& warning : result.warnings)
            if (warning.index == 0 || warning.why.empty() ||
                script::joinNotices(warning.reasons, script::Language::English) != warning.why ||
                warning.text(script::Language::SimplifiedChinese).empty())
                std::abort(); // and its notices say in English what `why` says
    }
    // A conversion gives an XPath or says why not, in both languages.
    const script::CssConversion css = script::cssToXPath(text.substr(0, 256));
    if (css ? css->empty() : css.error().text().empty() || css.error().text(script::Language::SimplifiedChinese).empty())
        std::abort();
    return 0;
}
