#pragma once

// Canonical brand tokens shared across VELDRAN modules.

// Upper-case hexadecimal digits, so that comparing a colour's upper-case '#RRGGBB' name with
// it recognises the native accent however the colour was entered.
inline constexpr char VELDRAN_ACCENT_COLOR[] = "#B53464";
