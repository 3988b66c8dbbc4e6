<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
    <context>
        <name>zelvane::shell::ZelvaneFrmUi</name>
        <message>
            <source>Brennix Browser automation test tool Ver 1.1.1.6</source>
            <translation>Brennix 浏览器自动化测试工具 Ver 1.1.1.6</translation>
        </message>
        <message>
            <source>Brennix API information</source>
            <translation>Brennix API 信息</translation>
        </message>
        <message>
            <source>Api token:</source>
            <translation>Api token：</translation>
        </message>
        <message>
            <source>Show</source>
            <translation>显示</translation>
        </message>
        <message>
            <source>Test token</source>
            <translation>检测 token</translation>
        </message>
        <message>
            <source>Brennix automation settings</source>
            <translation>Brennix 自动化设置</translation>
        </message>
        <message>
            <source>IP:</source>
            <translation>IP：</translation>
        </message>
        <message>
            <source>Port:</source>
            <translation>端口：</translation>
        </message>
        <message>
            <source>Testing</source>
            <translation>检测</translation>
        </message>
        <message>
            <source>Browser automation test options</source>
            <translation>自动化测试设置</translation>
        </message>
        <message>
            <source>Cycle all profile browsers</source>
            <translation>循环所有配置文件浏览器</translation>
        </message>
        <message>
            <source>Specify the Profile ID (multiple IDS can be separated by ;)</source>
            <translation>指定配置ID（多个ID可以用;号分隔）</translation>
        </message>
        <message>
            <source>Start automated testing</source>
            <translation>开始自动化测试</translation>
        </message>
        <message>
            <source>Stop automated testing</source>
            <translation>停止自动化测试</translation>
        </message>
        <message>
            <source>Browser Test Action List</source>
            <translation>浏览器测试动作列表</translation>
        </message>
        <message>
            <source>ID</source>
            <translation>ID</translation>
        </message>
        <message>
            <source>Action</source>
            <translation>动作</translation>
        </message>
        <message>
            <source>Content</source>
            <translation>内容</translation>
        </message>
        <message>
            <source>Import action</source>
            <translation>导入动作</translation>
        </message>
        <message>
            <source>Export action</source>
            <translation>导出动作</translation>
        </message>
        <message>
            <source>Clear list</source>
            <translation>清空列表</translation>
        </message>
        <message>
            <source>Demo example</source>
            <translation>Demo 示例</translation>
        </message>
        <message>
            <source>Add action</source>
            <translation>添加动作</translation>
        </message>
        <message>
            <source>Logging</source>
            <translation>日志</translation>
        </message>
        <message>
            <source>Language:</source>
            <translation>Language:</translation>
        </message>
        <message>
            <source>Edit action</source>
            <translation>编辑动作</translation>
        </message>
        <message>
            <source>Delete Select</source>
            <translation>删除选中</translation>
        </message>
        <message>
            <source>Import from file…</source>
            <translation>从文件导入…</translation>
        </message>
        <message>
            <source>Profiles at once</source>
            <translation>同时运行数</translation>
        </message>
        <message>
            <source>Data file</source>
            <translation>数据文件</translation>
        </message>
        <message>
            <source>Browse...</source>
            <translation>浏览...</translation>
        </message>
        <message>
            <source>Retries</source>
            <translation>重试次数</translation>
        </message>
        <message>
            <source>Screenshot on failure</source>
            <translation>失败时截图</translation>
        </message>
        <message>
            <source>Save the log to a file</source>
            <translation>将日志保存到文件</translation>
        </message>
        <message>
            <source>Results</source>
            <translation>结果</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::TactionFrm</name>
        <message>
            <source>Add new action</source>
            <translation>添加新动作</translation>
        </message>
        <message>
            <source>Action type:</source>
            <translation>动作类型：</translation>
        </message>
        <message>
            <source>Action content:</source>
            <translation>动作内容：</translation>
        </message>
        <message>
            <source>Confirm</source>
            <translation>确认</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::LastJsonKeeper</name>
        <message>
            <source>ZelvaneTool</source>
            <translation>ZelvaneTool</translation>
        </message>
        <message>
            <source>The action list could not be saved to last.json.</source>
            <translation>动作列表无法保存到 last.json。</translation>
        </message>
        <message>
            <source>Close anyway</source>
            <translation>仍然关闭</translation>
        </message>
        <message>
            <source>Keep the window open</source>
            <translation>保持窗口打开</translation>
        </message>
        <message>
            <source>last.json did not hold an action list; it was kept as %1</source>
            <translation>last.json 不是动作列表，已保留为 %1</translation>
        </message>
        <message>
            <source>last.json could not be read: %1</source>
            <translation>无法读取 last.json：%1</translation>
        </message>
        <message>
            <source>last.json could not be kept as last.json.bak. Saving the action list now replaces what last.json holds.</source>
            <translation>last.json 无法保留为 last.json.bak。现在保存动作列表会覆盖 last.json 的内容。</translation>
        </message>
        <message>
            <source>Replace last.json</source>
            <translation>覆盖 last.json</translation>
        </message>
        <message>
            <source>Close without saving</source>
            <translation>不保存直接关闭</translation>
        </message>
        <message>
            <source>last.json did not hold an action list and could not be copied to %1 (%2). It will be renamed to %1 when the window closes.</source>
            <translation>last.json 不是动作列表，且无法复制为 %1（%2）。窗口关闭时会将其重命名为 %1。</translation>
        </message>
        <message>
            <source>last.json could not be read: %1. It will be renamed to %2 when the window closes.</source>
            <translation>无法读取 last.json：%1。窗口关闭时会将其重命名为 %2。</translation>
        </message>
        <message>
            <source>last.json was loaded only in part: element %1 of %2 is not an action, so it and the rest were left out. The file will be renamed to %3 when the window closes.</source>
            <translation>last.json 只加载了一部分：第 %1 个元素（共 %2 个）不是动作，它及其后的内容未加载。窗口关闭时会将该文件重命名为 %3。</translation>
        </message>
        <message>
            <source>last.json was renamed to %1 before the action list was saved.</source>
            <translation>保存动作列表之前，last.json 已重命名为 %1。</translation>
        </message>
        <message>
            <source>last.json could not be renamed to %1: %2</source>
            <translation>无法将 last.json 重命名为 %1：%2</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::ResultsModel</name>
        <message>
            <source>type %1</source>
            <translation>类型 %1</translation>
        </message>
        <message>
            <source>not found</source>
            <translation>未找到</translation>
        </message>
        <message>
            <source>failed</source>
            <translation>失败</translation>
        </message>
        <message>
            <source>Step %1 (%2): %3</source>
            <translation>第 %1 步（%2）：%3</translation>
        </message>
        <message>
            <source>OK</source>
            <translation>成功</translation>
        </message>
        <message>
            <source>Failed</source>
            <translation>失败</translation>
        </message>
        <message>
            <source>Not started</source>
            <translation>未启动</translation>
        </message>
        <message>
            <source>%1 s</source>
            <translation>%1 秒</translation>
        </message>
        <message>
            <source>Profile ID</source>
            <translation>配置ID</translation>
        </message>
        <message>
            <source>Status</source>
            <translation>状态</translation>
        </message>
        <message>
            <source>Failing step</source>
            <translation>失败步骤</translation>
        </message>
        <message>
            <source>Duration</source>
            <translation>用时</translation>
        </message>
        <message>
            <source>Last screenshot</source>
            <translation>最后截图</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::ResultsWindow</name>
        <message>
            <source>Save HTML report</source>
            <translation>保存 HTML 报告</translation>
        </message>
        <message>
            <source>HTML files (*.html)</source>
            <translation>HTML 文件 (*.html)</translation>
        </message>
        <message>
            <source>Results</source>
            <translation>结果</translation>
        </message>
        <message>
            <source>Save HTML report…</source>
            <translation>保存 HTML 报告…</translation>
        </message>
        <message>
            <source>Save as CSV…</source>
            <translation>另存为 CSV…</translation>
        </message>
        <message>
            <source>Save as CSV</source>
            <translation>另存为 CSV</translation>
        </message>
        <message>
            <source>CSV files (*.csv)</source>
            <translation>CSV 文件 (*.csv)</translation>
        </message>
        <message>
            <source>Values saved to %1</source>
            <translation>值已保存到 %1</translation>
        </message>
        <message>
            <source>Cannot save the values to %1: %2</source>
            <translation>无法将值保存到 %1：%2</translation>
        </message>
        <message>
            <source>Copy failed IDs</source>
            <translation>复制失败的ID</translation>
        </message>
        <message>
            <source>%1 profiles: %2 OK, %3 failed, %4 not started</source>
            <translation>共 %1 个配置：成功 %2 个，失败 %3 个，未启动 %4 个</translation>
        </message>
        <message>
            <source>the profile list could not be read</source>
            <translation>无法读取配置列表</translation>
        </message>
        <message>
            <source>running</source>
            <translation>运行中</translation>
        </message>
        <message>
            <source>stopped</source>
            <translation>已停止</translation>
        </message>
        <message>
            <source>Select a profile to see its last screenshot.</source>
            <translation>选择一个配置以查看其最后截图。</translation>
        </message>
        <message>
            <source>No screenshot.</source>
            <translation>没有截图。</translation>
        </message>
        <message>
            <source>Cannot read %1</source>
            <translation>无法读取 %1</translation>
        </message>
        <message>
            <source>Cannot open %1</source>
            <translation>无法打开 %1</translation>
        </message>
        <message>
            <source>Failed profile IDs copied: %1</source>
            <translation>已复制失败的配置ID：%1 个</translation>
        </message>
        <message>
            <source>Report saved to %1</source>
            <translation>报告已保存到 %1</translation>
        </message>
        <message>
            <source>Cannot save the report to %1: %2</source>
            <translation>无法将报告保存到 %1：%2</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::EvidencePanel</name>
        <message>
            <source>Cannot open %1</source>
            <translation>无法打开 %1</translation>
        </message>
        <message>
            <source>Address</source>
            <translation>地址</translation>
        </message>
        <message>
            <source>Title</source>
            <translation>标题</translation>
        </message>
        <message>
            <source>Open the saved page</source>
            <translation>打开保存的页面</translation>
        </message>
        <message>
            <source>No console errors or warnings.</source>
            <translation>控制台没有错误或警告。</translation>
        </message>
        <message>
            <source>Step %1: the page at the failure</source>
            <translation>第 %1 步：失败时的页面</translation>
        </message>
        <message>
            <source>Later console lines were left out.</source>
            <translation>之后的控制台行已省略。</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::RecordController</name>
        <message>
            <source>Record in profile…</source>
            <translation>在配置文件中录制…</translation>
        </message>
        <message>
            <source>Stop recording</source>
            <translation>停止录制</translation>
        </message>
        <message>
            <source>Profile ID:</source>
            <translation>配置文件 ID：</translation>
        </message>
        <message>
            <source>Stop the profile when the recording stops</source>
            <translation>停止录制时同时停止该配置文件</translation>
        </message>
        <message>
            <source>Recording: no profile ID</source>
            <translation>录制：未填写配置文件 ID</translation>
        </message>
        <message>
            <source>Recording in profile %1 …</source>
            <translation>正在配置文件 %1 中录制…</translation>
        </message>
        <message>
            <source>Recording: use the browser; Stop recording ends it</source>
            <translation>录制中：请在浏览器中操作，“停止录制”结束录制</translation>
        </message>
        <message>
            <source>Recorded: %1 :%2</source>
            <translation>已录制：%1 :%2</translation>
        </message>
        <message>
            <source>Recording note: %1</source>
            <translation>录制提示：%1</translation>
        </message>
        <message>
            <source>Recording stopped</source>
            <translation>录制已停止</translation>
        </message>
        <message>
            <source>Recording ended: %1</source>
            <translation>录制已结束：%1</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::ActionListEditor</name>
        <message>
            <source>Import from file %1: the data file was not read (%2); its variables are imported as without a data table</source>
            <translation>从文件 %1 导入：未读取数据文件（%2）；其中的变量按没有数据表时的方式导入</translation>
        </message>
        <message>
            <source>Import from file %1: cannot read it</source>
            <translation>从文件 %1 导入：无法读取该文件</translation>
        </message>
        <message>
            <source>Import from file %1: larger than %2, not read</source>
            <translation>从文件 %1 导入：文件大于 %2，未读取</translation>
        </message>
        <message>
            <source>Import from file %1: %2</source>
            <translation>从文件 %1 导入：%2</translation>
        </message>
        <message>
            <source>Import from file %1: %2 rows; %3 steps left out, %4 changed, %5 notes</source>
            <translation>从文件 %1 导入：%2 行；%3 个步骤未导入，%4 个有改动，%5 条说明</translation>
        </message>
        <message>
            <source>left out: %1</source>
            <translation>未导入：%1</translation>
        </message>
        <message>
            <source>changed: %1</source>
            <translation>有改动：%1</translation>
        </message>
        <message>
            <source>note: %1</source>
            <translation>说明：%1</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::RunController</name>
        <message>
            <source>The run could not start: %1</source>
            <translation>运行无法开始：%1</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::LogPane</name>
        <message>
            <source>The log cannot be saved: %1</source>
            <translation>无法保存日志：%1</translation>
        </message>
        <message>
            <source>The log file %1 cannot be written any more; the log goes on here only</source>
            <translation>日志文件 %1 无法继续写入；日志只在此处继续显示</translation>
        </message>
        <message>
            <source>Older lines were dropped from this view, which keeps the last %1 lines; the whole log is in %2</source>
            <translation>较早的行已从此处移除（此处只保留最近 %1 行）；完整日志在 %2</translation>
        </message>
        <message>
            <source>Older lines were dropped from this view, which keeps the last %1 lines; turn on &quot;Save the log to a file&quot; to keep the whole log</source>
            <translation>较早的行已从此处移除（此处只保留最近 %1 行）；打开“将日志保存到文件”可保留完整日志</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::RunProgress</name>
        <message>
            <source>Running</source>
            <translation>正在运行</translation>
        </message>
        <message>
            <source>Profile %1 of %2 (%3)</source>
            <translation>配置文件 %1/%2（%3）</translation>
        </message>
        <message>
            <source>Profile %1 of %2 (%3), step %4 of %5</source>
            <translation>配置文件 %1/%2（%3），步骤 %4/%5</translation>
        </message>
        <message>
            <source>In flight: %1</source>
            <translation>运行中：%1</translation>
        </message>
        <message>
            <source>%1 (step %2 of %3)</source>
            <translation>%1（步骤 %2/%3）</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::ShellServices</name>
        <message>
            <source>Import from file</source>
            <translation>从文件导入</translation>
        </message>
        <message>
            <source>Scripts and recordings (*.json *.side);;All files (*)</source>
            <translation>脚本和录制文件 (*.json *.side);;所有文件 (*)</translation>
        </message>
        <message>
            <source>Data file</source>
            <translation>数据文件</translation>
        </message>
        <message>
            <source>Data tables (*.csv *.json);;All files (*)</source>
            <translation>数据表 (*.csv *.json);;所有文件 (*)</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::DataEncodingOffer</name>
        <message>
            <source>The data file %1 is not UTF-8 text. Read it in the system&apos;s code page (%2)?

Its first rows would read:
%3</source>
            <translation>数据文件 %1 不是 UTF-8 文本。是否按系统代码页（%2）读取？

按此读取，前几行为：
%3</translation>
        </message>
        <message>
            <source>Data file</source>
            <translation>数据文件</translation>
        </message>
    </context>
    <context>
        <name>zelvane::shell::SettingsPlace</name>
        <message>
            <source>The program folder %1 cannot be written: config.ini and last.json are kept in %2</source>
            <translation>程序文件夹 %1 不可写入：config.ini 和 last.json 改为保存在 %2</translation>
        </message>
    </context>
</TS>
