// A window destroyed from outside (xdotool windowclose, a window manager's "kill") makes the next
// request on it fail with an X error, and Xlib's own answer to an error ends the program at once.
// Such an error is taken as a close request instead, so the run leaves through its end sequence.
#pragma once

struct SDL_Window;

namespace qel::platform {

// Once the window is open and has its renderer (which may make it anew): from now on a lost
// window is noted, not fatal. Other X errors keep the answer they had. Nothing happens for a
// window that is not on X11.
void CatchLostWindow(SDL_Window* window);
// Whether the window was destroyed from outside.
bool WindowLost();
// Before SDL destroys a lost window: SDL hides a window first and waits for the display to say it
// is unmapped, which a window destroyed from outside may never hear again (the notice went by, or
// never came), so the run would hang at its very end. The notice is put in its queue here.
void ReadyLostWindowForDestroy();
// After the window was destroyed: takes in the errors still on their way (SDL gives Xlib its own
// answer back when it ends).
void SettleLostWindow();

}  // namespace qel::platform
