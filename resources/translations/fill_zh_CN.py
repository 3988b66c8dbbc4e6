#!/usr/bin/env python3
"""Puts the Simplified Chinese captions into zelvanetool_zh_CN.ts after lupdate has refreshed its sources.

Usage: fill_zh_CN.py [path/to/zelvanetool_zh_CN.ts]. A source text without an entry here stays unfinished
and is listed on standard error, so a new caption is never shipped untranslated unnoticed.
"""
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

CHINESE = {
    "ZelvaneTool": "ZelvaneTool",
    "The action list could not be saved to last.json.": "动作列表无法保存到 last.json。",
    "Close anyway": "仍然关闭",
    "Keep the window open": "保持窗口打开",
    "Brennix Browser automation test tool Ver 1.1.1.6": "Brennix 浏览器自动化测试工具 Ver 1.1.1.6",
    "Brennix API information": "Brennix API 信息",
    "Api token:": "Api token：",
    "Show": "显示",
    "Test token": "检测 token",
    "Brennix automation settings": "Brennix 自动化设置",
    "IP:": "IP：",
    "Port:": "端口：",
    "Testing": "检测",
    "Browser automation test options": "自动化测试设置",
    "Cycle all profile browsers": "循环所有配置文件浏览器",
    "Specify the Profile ID (multiple IDS can be separated by ;)": "指定配置ID（多个ID可以用;号分隔）",
    "Start automated testing": "开始自动化测试",
    "Stop automated testing": "停止自动化测试",
    "Browser Test Action List": "浏览器测试动作列表",
    "ID": "ID",
    "Action": "动作",
    "Content": "内容",
    "Import action": "导入动作",
    "Export action": "导出动作",
    "Clear list": "清空列表",
    "Demo example": "Demo 示例",
    "Add action": "添加动作",
    "Logging": "日志",
    "Language:": "Language:",
    "Edit action": "编辑动作",
    "Delete Select": "删除选中",
    "last.json did not hold an action list; it was kept as %1": "last.json 不是动作列表，已保留为 %1",
    "last.json could not be read: %1": "无法读取 last.json：%1",
    "Running": "正在运行",
    "Profile %1 of %2 (%3)": "配置文件 %1/%2（%3）",
    "Profile %1 of %2 (%3), step %4 of %5": "配置文件 %1/%2（%3），步骤 %4/%5",
    "Add new action": "添加新动作",
    "Action type:": "动作类型：",
    "Action content:": "动作内容：",
    "Confirm": "确认",
    "Cancel": "取消",
}


def main() -> int:
    path = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("zelvanetool_zh_CN.ts")
    tree = ET.parse(path)
    missing = []
    for message in tree.iter("message"):
        source = message.findtext("source")
        translation = message.find("translation")
        if source in CHINESE:
            translation.text = CHINESE[source]
            translation.attrib.pop("type", None)
        else:
            missing.append(source)
    ET.indent(tree, space="    ")
    with open(path, "wb") as out:
        out.write(b'<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        tree.write(out, encoding="utf-8", xml_declaration=False)
        out.write(b"\n")
    for source in missing:
        print(f"untranslated: {source}", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
