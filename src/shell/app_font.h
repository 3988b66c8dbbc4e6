#pragma once
// The font the window asks for: the system's own dialog font, then families chosen for the glyphs that font
// lacks (the Chinese captions), in order, before the system's own fallback. GUI thread.

#include <QFont>

#include <span>
#include <string_view>

namespace zelvane::shell {

// font with families after its own family (each once); font unchanged when families is empty.
QFont withFallbackFamilies(const QFont& font, std::span<const std::string_view> families);

} // namespace zelvane::shell
