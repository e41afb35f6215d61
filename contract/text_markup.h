// Markup bytes of the host's texts (dialog labels, buttons, notices): a marked stretch is opened
// by kMarkupEmphasis or, on a button, by kMarkupKeyStretch, and closed by kMarkupLayout; a layout
// directive sits between two kMarkupLayout bytes. ~X~ marks a hotkey letter.
#pragma once

namespace zolt {

constexpr char kMarkupLayout = 0x01;
constexpr char kMarkupEmphasis = 0x02;
constexpr char kMarkupKeyStretch = 0x05;

}  // namespace zolt
