// The windows carry the desktop entry's ID (desktop/org.zelvarine.qel30g8.desktop) as their class,
// X11's WM_CLASS and Wayland's app ID, so a dock groups them under the entry and shows its icon.
#pragma once

namespace qel::io {

inline constexpr char kDesktopId[] = "org.zelvarine.qel30g8";

// Before SDL's video starts, which reads the class from the environment (SDL 2 has no hint for
// it); the title program, started later, inherits it. A class set in the environment already is
// kept.
void NameWindowsAfterDesktopEntry();

}  // namespace qel::io
