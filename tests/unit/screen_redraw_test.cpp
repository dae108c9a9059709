// What the panel need not draw again: the kept viewport and the watched rectangles, as the
// screen's drawing tells them what it changed (machine/kept_viewport.h, machine/watched_areas.h).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "machine/screen.h"
#include "machine/watched_areas.h"
#include "tests/support/screen_pixels.h"

namespace qel::io {
namespace {

using test::Page;

// Putting the kept viewport back gives exactly what clearing and drawing it again gives.
TEST(Screen, TheKeptViewportComesBackAsIfDrawnAgain) {
  // The window's 640 columns are squeezed onto the viewport's 501, so the two boxes land on the
  // outermost two pixel frames: x = 638 maps to 638 / 639 * 500 = 499.2, column 499.
  auto set_up = [](Screen& s) {
    s.SetViewport(0, 0, 500, 479);
    s.SetWindow(0, 0, 639, 479, false);
    s.ClearViewport();
    s.Box(0, 0, 639, 479, 9);
    s.Box(1, 1, 638, 478, 8);
  };
  // Both screens go through the same steps, and only the first keeps and restores, so any
  // difference at the end comes from the restore.
  Screen kept, again;
  for (Screen* s : {&kept, &again}) {
    s->SetMode(ScreenMode::Vga640x480);
    s->SetTextRows(60);
    s->Locate(3, 66);
    s->Print("panel", false);  // outside the viewport: stays
    set_up(*s);
  }
  kept.KeepViewport();
  for (Screen* s : {&kept, &again}) {
    s->SetWindow(-22, -22, 22, 22, true);
    for (int i = 0; i < 3000; ++i) {
      // PixelToChange gives null for a point that lands outside, hence the test before writing.
      // Adding 9 modulo 16 changes a pixel on each hit and brings it back to its old colour only
      // after 16 hits.
      if (uint8_t* pixel = s->PixelToChange(22 * std::sin(i * 0.37), 22 * std::cos(i * 0.11)))
        *pixel = uint8_t((*pixel + 9) & 15);
    }
    // This maps to column 499, row 478, the corner of the inner box, so the frame itself has to be
    // put back too.
    s->DrawImage(21.9, -21.9, Image{1, 1, {5}});  // on the frame
    s->Locate(20, 10);
    s->Print("text in the area", false);
    // The text fills columns 60..74. Column 63 covers pixels 496..503 and so straddles the
    // viewport's last column, 500; it holds the 'o' checked below.
    s->Locate(20, 60);
    s->Print("across its edge", false);
    s->SetViewport(0, 0, 500, 479);
    s->SetWindow(0, 0, 639, 479, false);
  }
  ASSERT_TRUE(kept.RestoreKeptViewport());
  set_up(again);
  EXPECT_TRUE(Page(kept) == Page(again));
  EXPECT_EQ(kept.Capture().TextDump(), again.Capture().TextDump());
  EXPECT_EQ(kept.CellCode(20, 63), 'o') << "a cell only partly inside keeps its code";
  EXPECT_EQ(kept.CellCode(3, 66), 'p');
}

// Away from the corner and off the 16-pixel blocks, each pixel comes back from its own place.
TEST(Screen, AKeptViewportAwayFromTheCornerComesBackPixelForPixel) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  // None of the edges is a multiple of 16: the left one is 2 * 16 + 5 and the top one 16 + 5. The
  // area is 264 pixels wide and 70 high, which gives the loop limits 263 and 69.
  s.SetViewport(37, 21, 300, 90);
  for (int y = 0; y <= 69; ++y) {
    // Neighbours differ by 7 across and by 3 down, modulo 16, so a copy shifted by one column or
    // one row would not match.
    for (int x = 0; x <= 263; ++x) s.SetPixel(x, y, (x * 7 + y * 3) % 16);
  }
  const std::vector<uint8_t> kept = Page(s);
  s.KeepViewport();
  for (int y = 0; y <= 69; y += 5) {
    for (int x = 0; x <= 263; x += 3) s.SetPixel(x, y, 15);
  }
  ASSERT_TRUE(s.RestoreKeptViewport());
  EXPECT_TRUE(Page(s) == kept);
}

// Each change comes between keeping and restoring. The restore must then return false and leave
// the page exactly as the change left it.
TEST(Screen, TheKeptViewportIsOnlyPutBackWhereItWasKept) {
  struct Case {
    const char* what;
    void (*change)(Screen& s);
  };
  const Case cases[] = {
      {"another viewport", [](Screen& s) { s.SetViewport(0, 0, 499, 479); }},
      {"a mode change", [](Screen& s) {
         // The same mode and the same viewport are set again, so the mode change alone has to make
         // the kept pixels invalid.
         s.SetMode(ScreenMode::Vga640x480);
         s.SetViewport(0, 0, 500, 479);
       }},
      {"a cleared screen", [](Screen& s) { s.ClearScreen(); }},
      {"another text grid", [](Screen& s) { s.SetTextRows(60); }},
  };
  for (const Case& c : cases) {
    Screen s;
    s.SetMode(ScreenMode::Vga640x480);
    s.SetViewport(0, 0, 500, 479);
    s.Box(0, 0, 500, 479, 9);
    s.KeepViewport();
    c.change(s);
    // Taken after the change, because the change may itself alter the page; only the refused
    // restore is being checked.
    const std::vector<uint8_t> before = Page(s);
    EXPECT_FALSE(s.RestoreKeptViewport()) << c.what;
    EXPECT_TRUE(Page(s) == before) << c.what;
  }
  Screen two;
  two.SetMode(ScreenMode::Vga640x350x2);
  // Drawing goes to page 1 while page 0 is shown. Below, only the page drawn on changes back to 0,
  // which is enough for a refusal.
  two.SetPages(1, 0);
  two.KeepViewport();
  two.SetPages(0, 0);
  EXPECT_FALSE(two.RestoreKeptViewport()) << "kept on the other page";
}

TEST(Screen, AWatchedRectangleIsUntouchedUntilSomethingIsDrawnInIt) {
  struct Case {
    const char* what;
    void (*draw)(Screen& s);
    bool untouched;
  };
  // The watched rectangle: pixels 100..139 of rows 40..47, text row 6 columns 13..17.
  const Case cases[] = {
      {"nothing", [](Screen&) {}, true},
      {"the same text again", [](Screen& s) {
         // These cells already show the same glyphs in the same colour, so printing them again
         // changes no pixel and must not count as drawing.
         s.Locate(6, 13);
         s.Print("abcde", false);
       }, true},
      {"a pixel beside it", [](Screen& s) { s.SetPixel(140, 44, 3); }, true},
      {"a pixel in it", [](Screen& s) { s.SetPixel(139, 44, 3); }, false},
      {"other text", [](Screen& s) {
         s.Locate(6, 17);
         s.Print("x", false);
       }, false},
      {"a box through it", [](Screen& s) { s.Box(90, 30, 100, 60, 2); }, false},
      {"a clear", [](Screen& s) { s.ClearViewport(); }, false},
      {"a cleared screen", [](Screen& s) { s.ClearScreen(); }, false},
      {"a pixel in it, then watched anew", [](Screen& s) {
         // Watching the rectangle again starts afresh: the pixel drawn before it no longer counts.
         s.SetPixel(139, 44, 3);
         s.Watch(100, 40, 139, 47);
       }, true},
      {"a pixel in the other watched one", [](Screen& s) { s.SetPixel(300, 200, 3); }, true},
      {"the kept screen put back over it, watched anew", [](Screen& s) {
         // The restore comes after the second Watch and writes over the rectangle, so it counts as
         // drawing like any other call.
         s.KeepViewport();
         s.SetPixel(139, 44, 3);
         s.Watch(100, 40, 139, 47);
         s.RestoreKeptViewport();
       }, false},
  };
  // Also asked through AllUntouched, with the answer remembered from before the drawing: the
  // remembered one must follow every change.
  const Screen::Rect watched[] = {{100, 40, 139, 47}};
  for (const Case& c : cases) {
    Screen s;
    s.SetMode(ScreenMode::Vga640x480);
    s.SetTextRows(60);
    s.Locate(6, 13);
    s.Print("abcde", false);
    s.Watch(100, 40, 139, 47);
    s.Watch(300, 200, 301, 201);
    EXPECT_TRUE(s.Untouched(100, 40, 139, 47));
    EXPECT_FALSE(s.Untouched(100, 40, 139, 48)) << "not the watched one";
    // Starts with no remembered answer. The same variable goes to both AllUntouched calls, so the
    // second one starts from what the first left in it.
    uint64_t untouched_at = Screen::kNever;
    EXPECT_TRUE(s.AllUntouched(watched, untouched_at));
    c.draw(s);
    EXPECT_EQ(s.Untouched(100, 40, 139, 47), c.untouched) << c.what;
    EXPECT_EQ(s.AllUntouched(watched, untouched_at), c.untouched) << c.what << ", remembered";
  }
}

TEST(Screen, AllUntouchedIsFalseWhenAnyOneOfItsRectanglesWasDrawnIn) {
  Screen s;
  s.SetMode(ScreenMode::Vga640x480);
  const Screen::Rect both[] = {{10, 10, 19, 19}, {30, 10, 39, 19}};
  s.Watch(10, 10, 19, 19);
  uint64_t untouched_at = Screen::kNever;
  // One unwatched rectangle makes the whole answer false. That must not stick: once the second is
  // watched too, the same untouched_at has to give true.
  EXPECT_FALSE(s.AllUntouched(both, untouched_at)) << "the second one is not watched";
  s.Watch(30, 10, 39, 19);
  EXPECT_TRUE(s.AllUntouched(both, untouched_at));
  EXPECT_TRUE(s.AllUntouched(both, untouched_at)) << "asked again, nothing changed";
  // Column 35 lies only in the second rectangle; the first is still untouched.
  s.SetPixel(35, 15, 1);
  EXPECT_FALSE(s.AllUntouched(both, untouched_at));
  EXPECT_FALSE(s.AllUntouched(both, untouched_at)) << "stays touched";
}

TEST(WatchedAreas, EightAreWatchedTheOldestGivenUpForANinth) {
  WatchedAreas w;
  // Area n covers columns 10n to 10n + 5, so neighbouring areas never overlap and a touch can be
  // aimed at chosen ones.
  auto area = [](int n) { return WatchedAreas::Rect{n * 10, 0, n * 10 + 5, 5}; };
  for (int n = 0; n < 8; ++n) w.Watch(area(n));
  // This makes area 1 the oldest, so the ninth area below must push out area 1 and not area 0.
  w.Watch(area(0));  // watched already: watched anew, in its own place
  for (int n = 0; n < 8; ++n) EXPECT_TRUE(w.Untouched(area(n))) << n;
  w.Watch(area(8));
  EXPECT_TRUE(w.Untouched(area(0))) << "watched anew, no longer the oldest";
  EXPECT_FALSE(w.Untouched(area(1))) << "the oldest, given up";
  for (int n = 2; n <= 8; ++n) EXPECT_TRUE(w.Untouched(area(n))) << n;
  // Columns 22..35 meet area 2 (20..25) and area 3 (30..35) but end before area 4, which begins at
  // 40.
  w.TouchIn(22, 3, 35, 3);
  EXPECT_FALSE(w.Untouched(area(2)));
  EXPECT_FALSE(w.Untouched(area(3)));
  EXPECT_TRUE(w.Untouched(area(4)));
  // Differs from area 8 only in its last row, 6 instead of 5: a rectangle has to match exactly to
  // be found.
  EXPECT_FALSE(w.Untouched({80, 0, 85, 6})) << "never watched";
  w.Forget();
  EXPECT_FALSE(w.Untouched(area(8)));
}

}  // namespace
}  // namespace qel::io
