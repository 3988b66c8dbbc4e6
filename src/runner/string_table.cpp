/*
 * Holds every user-facing text of the runner as one constexpr row per StringId, each row with an
 * English and a Simplified Chinese text, in an array of kStringIdCount rows. StringTable adds only
 * the current language, kept in an atomic. Its instance lookup reads that language and defers to
 * the static lookup, which copies the catalogue's text into an owned string. format passes the
 * arguments to the catalogue, which fills the placeholders.
 */
#include "runner/string_table.h"

#include <array>

namespace zelvane::runner {

namespace {

// In StringId order.
constexpr StringCatalogue kCatalogue{std::array<StringCatalogue::Row, kStringIdCount>{{
    {StringId::IDS_1, "brennix automation port is open .", "Brennix 自动化端口开放正常。"},
    {StringId::IDS_2, "Brennix automation port cannot be connected, please check.",
     "Brennix 自动化端口连不上,请检查。"},
    {StringId::IDS_3, "Brennix API token test succeeded.", "Brennix API Token 测试正常。"},
    {StringId::IDS_4, "Brennix API token test failed.", "Brennix API Token 测试失败。"},
    {StringId::IDS_5, "Automated testing has been completed.", "自动化测试已经完成"},
    {StringId::IDS_6, "Start online reading profile list...", "开始线上读取配置文件列表..."},
    {StringId::IDS_7, "Start automated test task...", "开始自动化测试任务..."},

    {StringId::ReasonStoppedBeforeProfile, "the run was stopped before this profile", "运行在此配置文件开始前已停止"},
    {StringId::ReasonStoppedDuringProfile, "the run was stopped during this profile", "运行在此配置文件执行期间被停止"},
    {StringId::ReasonStartRequestFailed, "the profile start request failed", "启动配置文件的请求失败"},
    {StringId::ReasonStartAnswerNotJson, "the start answer is not JSON", "启动响应不是 JSON"},
    {StringId::ReasonStartAnswerNoStatus, "the start answer has no status", "启动响应中缺少状态"},
    {StringId::ReasonProfileNotStarted, "the profile was not started: status %1", "配置文件未启动：状态为 %1"},
    {StringId::ReasonStartAnswerNoValue, "the start answer has no \"value\"", "启动响应中缺少 \"value\""},
    {StringId::ReasonValueNotDebuggerAddress, "the start answer's \"value\" is no debugger address: %1",
     "启动响应的 \"value\" 不是调试地址：%1"},
    {StringId::ReasonNoProfileId, "no profile ID", "没有配置文件 ID"},
    {StringId::ReasonStopRequestFailed, "the profile stop request failed", "停止配置文件的请求失败"},
    {StringId::ReasonCannotCreateFolder, "cannot create the folder %1: %2", "无法创建文件夹 %1：%2"},
    {StringId::ReasonNotWholeNumber, "'%1' is not a valid integer value", "“%1”不是有效的整数"},
    {StringId::ReasonVersionAnswerTooDeep, "version answer nested too deeply", "版本响应的嵌套层数过深"},
    {StringId::ReasonVersionAnswerNotJson, "version answer is not JSON", "版本响应不是 JSON"},
    {StringId::ReasonEntryNotObject, "a script entry is not an object", "脚本中有一项不是对象"},
    {StringId::ReasonEntryNoType, "a script entry has no \"type\"", "脚本中有一项缺少 \"type\""},
    {StringId::ReasonEntryTypeNotWholeNumber, "a script entry's \"type\" is not a whole number",
     "脚本中有一项的 \"type\" 不是整数"},
    {StringId::ReasonEntryNoContent, "a script entry has no \"content\"", "脚本中有一项缺少 \"content\""},
    {StringId::ReasonNoPageTarget, "the browser has no page target", "浏览器中没有可操作的页面"},
    {StringId::ReasonDevToolsFailed, "the DevTools connection failed", "DevTools 连接失败"},
    {StringId::ReasonDevToolsFailedBecause, "the DevTools connection failed: %1", "DevTools 连接失败：%1"},
    {StringId::ReasonNavigationNotSent, "the navigation command could not be sent", "无法发送导航命令"},
    {StringId::ReasonNavigationFailed, "the navigation failed: %1", "导航失败：%1"},
    {StringId::ReasonNoDataRow, "no data row", "数据表中没有此配置文件的行"},
    {StringId::LogRetryAttempt, "Attempt %1 of %2 to start profile %3", "第 %1 次尝试（共 %2 次）启动配置文件 %3"},
    {StringId::ReasonStartRequestFailedAt, "the profile start request to %1 failed: %2",
     "向 %1 发出的启动配置文件请求失败：%2"},
    {StringId::ReasonProfileNotStartedSaying, "the profile was not started: status %1: %2",
     "配置文件未启动：状态为 %1：%2"},
    {StringId::ReasonListRequestFailed, "the profile list request to %1 failed: %2",
     "向 %1 发出的配置文件列表请求失败：%2"},
    {StringId::ReasonListAnswerUnreadable, "the profile list answer could not be read: %1",
     "无法读取配置文件列表响应：%1"},
    {StringId::ReasonSessionNotAnswered, "the browser did not answer the session request within %1 s",
     "浏览器在 %1 秒内没有应答会话请求"},
    {StringId::ReasonRecorderNotInstalled, "the recorder could not be installed: %1", "无法在页面中安装录制器：%1"},
    {StringId::ReasonPageGone, "the page is gone (%1)", "页面已关闭（%1）"},
    {StringId::ReasonPageConnectionEnded, "the page's DevTools connection ended: %1", "页面的 DevTools 连接已断开：%1"},
    {StringId::ReasonBlocksTooDeep, "blocks nest deeper than %1", "块的嵌套超过 %1 层"},
    {StringId::ReasonLoopTooLong, "a loop ran more than %1 times in this profile", "循环在此配置文件中运行超过 %1 次"},
    {StringId::ReasonValueTooLarge, "the value to store in ${%1} is larger than %2", "要存入 ${%1} 的值大于 %2"},
    {StringId::ReasonRepeatCountNotNumber, "the Repeat count \"%1\" is not a whole number of 0 or more",
     "重复次数“%1”不是大于或等于 0 的整数"},
    {StringId::ReasonConditionNoOperator,
     "the condition \"%1\" has no operator (==, !=, contains, !contains, <, <=, >, >=)",
     "条件“%1”中没有比较符（==、!=、contains、!contains、<、<=、>、>=）"},
    {StringId::ReasonConditionNotNumbers, "cannot compare \"%1\" and \"%2\": both must be numbers",
     "无法比较“%1”和“%2”：两边都必须是数字"},
    {StringId::ReasonProfileFailedByScript, "the script failed the profile", "脚本判定此配置文件失败"},
    {StringId::ReasonBlocksNotMatched, "the script's blocks do not match at step %1", "脚本的块在第 %1 步不匹配"},
    {StringId::ReasonPageCut, "the page was longer than %1 MiB and was cut there", "页面超过 %1 MiB，已在此处截断"},
    {StringId::ReasonEvidenceLimit, "this profile's saved evidence reached %1 MiB", "此配置文件保存的证据已达 %1 MiB"},

    {StringId::HtmlLanguageTag, "en", "zh-CN"},
    {StringId::HtmlTitle, "zelvanetool-run report", "zelvanetool-run 运行报告"},
    {StringId::HtmlScript, "script", "脚本"},
    {StringId::HtmlStarted, "started", "开始时间"},
    {StringId::HtmlWallTime, "wall time", "总用时"},
    {StringId::HtmlStepsTook, "steps took", "步骤用时"},
    {StringId::HtmlSeconds, "%1 s", "%1 秒"},
    {StringId::HtmlProfiles, "profiles", "配置文件"},
    {StringId::HtmlOk, "ok", "成功"},
    {StringId::HtmlFailed, "failed", "失败"},
    {StringId::HtmlNotStarted, "not started", "未启动"},
    {StringId::HtmlSteps, "steps", "步骤"},
    {StringId::HtmlStepsOk, "steps ok", "步骤成功"},
    {StringId::HtmlStepsFailed, "steps failed", "步骤失败"},
    {StringId::HtmlStepsSkipped, "steps skipped", "步骤跳过"},
    {StringId::HtmlListFailed, "The online profile list could not be read.", "无法读取线上配置文件列表。"},
    {StringId::HtmlInterrupted, "The run was interrupted.", "运行被中断。"},
    {StringId::HtmlFailuresOnly, "failures only", "只显示失败"},
    {StringId::HtmlFullSize, "full size", "原始大小"},
    {StringId::HtmlColumnAction, "action", "操作"},
    {StringId::HtmlColumnContent, "content", "内容"},
    {StringId::HtmlColumnOutcome, "outcome", "结果"},
    {StringId::HtmlColumnError, "error", "错误"},
    {StringId::HtmlColumnMs, "ms", "毫秒"},
    {StringId::HtmlStep, "step %1", "第 %1 步"},
    {StringId::HtmlStepFailed, "step %1 failed", "第 %1 步失败"},
    {StringId::HtmlStepAction, "step %1 (%2)", "第 %1 步（%2）"},
    {StringId::HtmlStepOutcome, "%1 %2", "%1%2"},
    {StringId::HtmlTypeCode, "type %1", "类型 %1"},
    {StringId::HtmlWhy, "%1: %2", "%1：%2"},
    {StringId::HtmlPictureNotFound, "%1: %2 (not found)", "%1：%2（未找到）"},
    {StringId::HtmlNoFailureShot, "step %1 failed: no screenshot taken (%2)", "第 %1 步失败：未能截图（%2）"},
    {StringId::HtmlOutcomeOk, "ok", "成功"},
    {StringId::HtmlOutcomeNotFound, "not-found", "未找到"},
    {StringId::HtmlOutcomeFailed, "failed", "失败"},
    {StringId::HtmlOutcomeSkipped, "skipped", "跳过"},
    {StringId::HtmlStartedOnAttempt, "started on attempt %1", "第 %1 次尝试时启动"},
    {StringId::HtmlAttemptFailed, "attempt %1: %2", "第 %1 次尝试：%2"},
    {StringId::HtmlFailedProfiles, "Failed profiles (%1)", "失败的配置文件（%1）"},
    {StringId::HtmlEveryReason, "every reason", "全部原因"},
    {StringId::HtmlIdFilter, "profile IDs", "配置文件 ID"},
    {StringId::HtmlSearch, "search", "搜索"},
    {StringId::HtmlShownCount, "%1 of %2 profiles shown", "显示 %1 个，共 %2 个配置文件"},
    {StringId::HtmlColumnTimeline, "timeline", "时间线"},
    {StringId::HtmlStepTiming, "%1: from %2 ms, %3 ms, of which %4 ms the runner's pauses",
     "%1：从 %2 毫秒起，用时 %3 毫秒，其中程序暂停 %4 毫秒"},
    {StringId::HtmlEvidence, "step %1: the page at the failure", "第 %1 步：失败时的页面"},
    {StringId::HtmlAddress, "address", "地址"},
    {StringId::HtmlPageTitle, "title", "标题"},
    {StringId::HtmlSavedPage, "saved page", "保存的页面"},
    {StringId::HtmlPageNotSaved, "not saved (%1)", "未保存（%1）"},
    {StringId::HtmlConsole, "console errors and warnings", "控制台错误和警告"},
    {StringId::HtmlNoConsole, "none", "无"},
    {StringId::HtmlConsoleCut, "(later lines left out)", "（之后的行已省略）"},
    {StringId::HtmlEvidenceError, "the page could not be read: %1", "无法读取页面：%1"},
}}};

} // namespace

// This returns the very table the look-ups use, so a test over it sees exactly the texts the
// program writes.
const StringCatalogue& stringCatalogue() {
    return kCatalogue;
}

// The result is an owned string built from the catalogue's text for id, so it does not depend on
// the table's storage.
std::string StringTable::lookup(StringId id, Language language) {
    return std::string(kCatalogue.text(id, language));
}

// The language is loaded once, so a switch made on another thread during the call gives the whole
// text in either the old or the new language.
std::string StringTable::lookup(StringId id) const {
    return lookup(id, language());
}

// This is static: the caller passes the language, and the table's current language plays no part.
std::string StringTable::format(StringId id, Language language, std::initializer_list<std::string_view> arguments) {
    return kCatalogue.format(id, language, arguments);
}

} // namespace zelvane::runner
