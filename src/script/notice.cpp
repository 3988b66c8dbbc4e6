/*
 * Holds the catalogue of notices, with an English and a Simplified Chinese template for each
 * NoticeId. A template's %1, %2 and so on are filled from the notice's arguments. Notice::text
 * fills the template for the asked language. Each argument is either verbatim text, the same in
 * every language, or nested notices rendered in that same language through joinNotices.
 * joinNotices joins a list of notices with a separator that suits the language. Importers and the
 * step finder use it both for display and, in English, to compare reasons.
 */
#include "script/notice.h"

#include <array>

namespace zelvane::script {

namespace {

using enum NoticeId;

// In the order of NoticeId. The English texts are what the importers and the recorder have always said;
// scripts, tests and users' own filters read them, so they change only on purpose.
constexpr NoticeCatalogue kCatalogue{std::array<NoticeCatalogue::Row, kNoticeIdCount>{{
    {StepWarning, "step %1 (%2): %3", "第 %1 步（%2）：%3"},

    {NotStepObject, "not a step object", "不是步骤对象"},
    {NoStepType, "no step type", "没有步骤类型"},
    {UnknownStepType, "unknown step type", "未知的步骤类型"},
    {NotCommandObject, "not a command object", "不是命令对象"},
    {NoActionForCommand, "no action for this command", "这个命令没有对应的动作"},
    {NoMouseMove, "no action moves the mouse", "没有移动鼠标的动作"},
    {ClosePageNoAction, "closing the page has no action (ExitBrowser would stop the profile)",
     "关闭页面没有对应的动作（ExitBrowser 会停止整个配置文件）"},
    {CloseWindowNoAction, "closing the window has no action (ExitBrowser would stop the profile)",
     "关闭窗口没有对应的动作（ExitBrowser 会停止整个配置文件）"},
    {NoExpressionWait, "no action waits for an expression", "没有等待表达式成立的动作"},
    {CustomStepUnknown, "custom steps are not known here", "不支持自定义步骤"},
    {NoNetworkEmulation, "no action emulates network conditions", "没有模拟网络状况的动作"},
    {NoListOption, "no action picks a list option", "没有选择列表选项的动作"},
    {NoEcho, "no action prints a message", "没有输出消息的动作"},
    {OtherTab, "acts in another tab or window ('%1')", "在另一个标签页或窗口中操作（“%1”）"},
    {FrameByPosition, "acts inside a frame given by position; SwitchToFrame needs the frame's id",
     "在按位置指定的框架中操作；SwitchToFrame 需要框架的 id"},
    {TextSelectorOwnText, "text selector matched as an element whose own text is that text",
     "文本选择器按“自身文本即为该文本的元素”匹配"},
    {ButtonClickNoAction, "a %1 button click has no action", "用 %1 按键点击没有对应的动作"},
    {ReplayedAsSingleClick, "replayed as a single click", "按单击回放"},
    {ClickOffsetNotKept, "the offset is not kept", "不保留点击位置的偏移"},
    {WaitsForPresenceOnly, "only waits until the element is present ('%1' is not checked)",
     "只等到元素出现（不检查“%1”）"},
    {PresentNotVisible, "waits until the element is present, not until it is visible",
     "等到元素出现为止，而不是等到元素可见"},
    {NoMobileEmulation, "mobile and touch emulation are not kept", "不保留移动设备和触摸模拟"},
    {NoUrl, "no url", "没有网址"},
    {NoWidthAndHeight, "no width and height", "没有宽度和高度"},
    {KeyNotTyped, "the key '%1' has no typed form here", "按键“%1”在这里无法输入"},
    {ScrollInElement, "scrolling inside an element has no action", "在元素内滚动没有对应的动作"},
    {ScrollUpOrSideways, "scrolling up or sideways has no action", "向上或横向滚动没有对应的动作"},
    {NoSelectors, "no selectors", "没有选择器"},
    {ShadowRootPaths, "selector paths through shadow roots have no find step",
     "穿过 shadow root 的选择器路径没有对应的查找步骤"},
    {NoUsableSelector, "no usable selector (%1)", "没有可用的选择器（%1）"},
    {NoneReadable, "none readable", "都无法读取"},
    {NoTarget, "no target", "没有目标"},
    {ResultNotStored, "the result is not stored in '%1'", "结果不会存入“%1”"},
    {RelativeAddressNoBase, "the relative address '%1' has no project URL to resolve against",
     "相对地址“%1”没有可据以解析的项目网址"},
    {SizeNotWidthByHeight, "the size '%1' is not WIDTHxHEIGHT", "尺寸“%1”不是“宽x高”的形式"},
    {NoMilliseconds, "no time in milliseconds", "没有以毫秒为单位的时间"},
    {NoScript, "no script", "没有脚本"},
    {NoParentFrame,
     "no action switches back to the parent or top document; the steps after it run in the frame selected before",
     "没有切换回上层或顶层文档的动作；其后的步骤仍在之前选中的框架中运行"},
    {FrameOnlyById, "SwitchToFrame finds a frame only by its id ('%1')", "SwitchToFrame 只能按 id 查找框架（“%1”）"},
    {KeysTypedAsWritten, "%1 typed as written (variables and these keys are not replaced)",
     "%1 按原样输入（变量和这些按键不会被替换）"},
    {ConditionAsScript, "the condition runs in the page as a script, with each ${...} put in as its text",
     "条件作为脚本在页面中运行，其中的每个 ${...} 按其文本代入"},
    {ComparedAsText, "'%1' compares the values as text", "“%1”按文本比较两边的值"},
    {LoopStopsAfter, "the loop stops after %1 passes, where Selenium IDE would fail the test",
     "循环在 %1 次后停止，而 Selenium IDE 会让测试失败"},
    {VerifyStopsProfile, "a difference fails the profile at once, as assert does (verify would go on)",
     "不一致时立即使配置文件失败，与 assert 相同（verify 会继续运行）"},
    {NoBlockToEnd, "there is no if, while, times or do for it to end", "没有可以由它结束的 if、while、times 或 do"},
    {NoIfForElse, "there is no if for it, or that if has its else already", "没有对应的 if，或该 if 已经有 else"},
    {NoLoopToLeave, "there is no while, times or do for it to leave", "没有可以由它退出的 while、times 或 do"},
    {NoDoForRepeatIf, "there is no do for it", "没有对应的 do"},
    {DoEndsWithRepeatIf, "a do block ends with repeat if, not end", "do 块以 repeat if 结束，而不是 end"},
    {EndsLeftOutBlock, "the block it ends was left out", "它结束的块已被略去"},
    {NotAVariableName, "'%1' cannot be a variable's name here (no blanks, $, {, }, = or :)",
     "“%1”在这里不能作变量名（不能含空白、$、{、}、= 或 :）"},
    {NoAttributeInTarget, "the target '%1' is not LOCATOR@ATTRIBUTE", "目标“%1”不是“定位@属性”的形式"},

    {CssNotConverted, "CSS '%1' not converted: %2", "CSS “%1”未能转换：%2"},
    {AriaNoFind, "ARIA selectors have no find step", "ARIA 选择器没有对应的查找步骤"},
    {PierceNoFind, "shadow-piercing selectors have no find step", "穿透 shadow DOM 的选择器没有对应的查找步骤"},
    {UnknownLocator, "unknown locator '%1'", "未知的定位方式“%1”"},

    {CssEmpty, "empty selector", "选择器为空"},
    {CssSibling, "the sibling combinator '%1' has no simple XPath form here",
     "兄弟组合符“%1”在这里没有简单的 XPath 写法"},
    {CssSelectorList, "a selector list (',') names several elements", "选择器列表（“,”）指向多个元素"},
    {CssCombinatorAtEnd, "a combinator at the end", "末尾是组合符"},
    {CssPseudo, "pseudo-classes and pseudo-elements (':') are not converted", "不转换伪类和伪元素（“:”）"},
    {CssEscape, "escaped characters ('\\') are not converted", "不转换转义字符（“\\”）"},
    {CssUnexpected, "unexpected '%1'", "意外的“%1”"},
    {CssNameMissingAtEnd, "a name is missing at the end", "末尾缺少名称"},
    {CssSelectorMissing, "a selector is missing", "缺少选择器"},
    {CssAttributeNotClosed, "an attribute test is not closed", "属性条件没有闭合"},
    {CssQuoteNotClosed, "a quoted value is not closed", "带引号的值没有闭合"},
    {CssCaseFlags, "attribute case flags are not converted", "不转换属性的大小写标志"},
    {CssOperator, "the attribute operator '%1' has no XPath 1.0 form", "属性运算符“%1”没有 XPath 1.0 写法"},

    {NotJson, "not JSON", "不是 JSON"},
    {NotAnyFormat, "not a script file, a DevTools Recorder recording or a Selenium IDE project",
     "既不是脚本文件，也不是 DevTools Recorder 录制或 Selenium IDE 项目"},
    {WrongFormat, "not %1 (it reads as %2)", "不是%1，而是%2"},
    {FormatScript, "a script file", "脚本文件"},
    {FormatDevTools, "a DevTools Recorder recording", "DevTools Recorder 录制"},
    {FormatSeleniumIde, "a Selenium IDE project", "Selenium IDE 项目"},
    {FormatRecognised, "a recognised file", "可识别的文件"},
    {TestNameSideOnly, "a test name applies to Selenium IDE projects only", "测试名称只适用于 Selenium IDE 项目"},
    {NoTest, "the project has no test", "项目中没有测试"},
    {NoTestNamed, "the project has no test named '%1'", "项目中没有名为“%1”的测试"},
    {NoTestNamedAmong, "the project has no test named '%1' (its tests: %2)",
     "项目中没有名为“%1”的测试（现有测试：%2）"},
    {NoCommands, "the test '%1' has no commands", "测试“%1”没有命令"},

    {TypedNotWebAddress, "the typed address %1 is not a web address and was not recorded",
     "输入的地址 %1 不是网址，未录制"},
    {NewTab,
     "the page opened a new tab or window; steps taken there are not recorded, because a script acts in one tab: to "
     "go on with that page, give its address to an \"Open web address\" step",
     "页面打开了新的标签页或窗口；脚本只在一个标签页中操作，所以在那里的操作不会录制：要接着操作那个页面，"
     "请把它的地址填进“打开网址”步骤"},
    {NewTabAt,
     "the page opened a new tab or window (%1); steps taken there are not recorded, because a script acts in one "
     "tab: to go on with that page, give its address to an \"Open web address\" step",
     "页面打开了新的标签页或窗口（%1）；脚本只在一个标签页中操作，所以在那里的操作不会录制：要接着操作那个页面，"
     "请把它的地址填进“打开网址”步骤"},
    {OtherSiteFrame,
     "steps inside the frame %1 are not recorded: it shows a page of another site, which the browser keeps out of "
     "the recorder's reach",
     "框架 %1 中的操作不会录制：它显示的是其他网站的页面，浏览器不让录制器触及"},
    {OtherSiteFrameNoLocator,
     "steps inside the frame without a locator are not recorded: it shows a page of another site, which the "
     "browser keeps out of the recorder's reach",
     "无法定位的框架中的操作不会录制：它显示的是其他网站的页面，浏览器不让录制器触及"},
    {UnreadableRecorderMessage, "a recorder message that could not be read was left out",
     "略去了一条无法读取的录制器消息"},
    {NoLocator, "a %1 on an element without any locator was left out", "略去了无法定位的元素上的一次 %1"},
    {OtherSiteFrameStep, "a %1 inside a frame of another site was left out: %2", "略去了其他网站框架中的一次 %1：%2"},
    {FrameWithoutUniqueId,
     "a %1 inside a frame without a unique id was left out (the script switches to frames by id): %2",
     "略去了没有唯一 id 的框架中的一次 %1（脚本按 id 切换框架）：%2"},
    {OuterDocument,
     "the steps from %1 on act in an outer document, which the script cannot switch back to; an \"Open web "
     "address\" step before them starts again from the top document",
     "从 %1 起的步骤在外层文档中操作，脚本无法切换回去；在它们前面加一个“打开网址”步骤，可从顶层文档重新开始"},
    {PasswordField, "password field %1: its value is never recorded; type it into the SendKey step",
     "密码框 %1：其内容从不录制；请在 SendKey 步骤中填写"},
    {PasswordFieldEnter,
     "password field %1: its value is never recorded; type it into the SendKey step, followed by a line break for "
     "Enter",
     "密码框 %1：其内容从不录制；请在 SendKey 步骤中填写，并在末尾加一个换行代表回车"},
}}};

// An argument with nested notices is rendered in the asked language; otherwise its verbatim text
// is used unchanged. The nesting can recurse, because a nested notice may itself carry notice
// arguments. WrongFormat is an example: its two format titles are notices, so the whole line comes
// out in one language.
std::string argText(const NoticeArg& arg, Language language) {
    return arg.own.empty() ? arg.verbatim : joinNotices(arg.own, language);
}

} // namespace

// The catalogue is a namespace-scope constant, so the returned reference stays valid for the whole
// run.
const NoticeCatalogue& noticeCatalogue() {
    return kCatalogue;
}

// Gives the raw template, with its %1-style placeholders still in place.
std::string_view noticeTemplate(NoticeId id, Language language) {
    return kCatalogue.text(id, language);
}

// fill is given the argument count and a callback that appends argument n in the same language.
// The lambda captures by reference and is used only during this call.
std::string Notice::text(Language language) const {
    return kCatalogue.fill(id, language, args.size(),
                           [&](std::string& out, size_t n) { out += argText(args[n], language); });
}

// The defaulted comparison compares every member, so two notices with the same id but different
// arguments, nested notices included, are unequal.
bool Notice::operator==(const Notice&) const = default;

// An empty list gives an empty string, and a single notice gives its text with no separator. For
// example, NoUrl and NoTarget in English give "no url; no target". Chinese uses a full-width
// semicolon with no space.
std::string joinNotices(const std::vector<Notice>& notices, Language language) {
    const std::string_view separator = language == Language::SimplifiedChinese ? "；" : "; ";
    std::string out;
    for (const Notice& notice : notices) {
        // The separator is put only between notices, never before the first one.
        if (!out.empty())
            out += separator;
        out += notice.text(language);
    }
    return out;
}

} // namespace zelvane::script
