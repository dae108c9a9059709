// A window can be lost from outside in two ways, and Xlib's own answer to either ends the program
// at once, with the run's files unwritten:
// - destroyed (xdotool windowclose, a window manager's "destroy"): the next request on it fails
//   with an X error;
// - its display gone (the X connection cut by xkill or xdotool windowkill, the X server ended):
//   the next request fails with an I/O error.
// Both are noted instead, so the run can leave through its end sequence.
#pragma once

struct SDL_Window;

namespace qel::io {

// How a program answers its window lost from outside.
enum class WhenLost {
  kNote,    // noted (WindowLost, DisplayLost), so the program ends through its end sequence
  kEndNow,  // the program ends at once with status 0, at any X error or the display's loss:
            // for the title program, which has nothing to finish and whose window is all it has
};

// Once the window is open and has its renderer (which may make it anew): from now on a lost
// window is answered as asked, not by Xlib. Nothing happens for a window that is not on X11.
void CatchLostWindow(SDL_Window* window, WhenLost when_lost = WhenLost::kNote);
// Whether the window was destroyed from outside or its display is gone.
bool WindowLost();
// Whether its display is gone: nothing more may be asked of it, not a picture, not an event, not
// even the window's own end (its resources go with the process). Xlib lets every request on
// it fail at once.
bool DisplayLost();
// Before SDL destroys a window destroyed from outside: SDL hides a window first and waits for the
// display to say it is unmapped, which a window destroyed from outside may never hear again (the
// notice went by, or never came), so the run would hang at its very end. The notice is put in
// its queue here.
void ReadyLostWindowForDestroy();
// After the window was destroyed: takes in the errors still on their way (SDL gives Xlib its own
// answer back when it ends).
void SettleLostWindow();

}  // namespace qel::io
