// The caption field: a fixed 255-character text whose value may be deferred to its first read.
#include "program/caption_field.h"

#include <gtest/gtest.h>

#include <string>

namespace qel {
namespace {

// Resizing both pads with blanks and cuts, so an expected text always has the field's full length:
// "a = 1" becomes those 5 characters and 250 blanks.
std::string Padded(std::string text) {
  text.resize(CaptionField::kLength, ' ');
  return text;
}

TEST(CaptionField, HoldsWhatWasAssignedOrDeferredLastPaddedOrCutToItsLength) {
  // 300 characters are 45 more than the field holds, so both "too long" cases must lose the end of
  // the text and need no padding.
  const std::string long_text(300, 'x');
  struct Case {
    const char* what;
    // This is a plain function pointer, which only a lambda without captures converts to, so the
    // long text has to come in as a parameter.
    void (*set)(CaptionField& field, const std::string& long_text);
    std::string expected;
  };
  const Case cases[] = {
      {"nothing", [](CaptionField&, const std::string&) {}, Padded("")},
      {"assigned", [](CaptionField& f, const std::string&) { f = "a = 1"; }, Padded("a = 1")},
      {"deferred",
       [](CaptionField& f, const std::string&) {
         f.Defer([] { return CaptionText("b =") + " 2"; });
       },
       Padded("b = 2")},
      {"deferred, then assigned",
       [](CaptionField& f, const std::string&) {
         f.Defer([] { return CaptionText("b"); });
         f = "a";
       },
       Padded("a")},
      {"assigned, then deferred",
       [](CaptionField& f, const std::string&) {
         f = "a";
         f.Defer([] { return CaptionText("b"); });
       },
       Padded("b")},
      {"deferred twice",
       [](CaptionField& f, const std::string&) {
         f.Defer([] { return CaptionText("b"); });
         f.Defer([] { return CaptionText("c"); });
       },
       Padded("c")},
      {"assigned too long", [](CaptionField& f, const std::string& t) { f = t; },
       std::string(255, 'x')},
      {"deferred too long",
       [](CaptionField& f, const std::string& t) { f.Defer([t] { return CaptionText(t); }); },
       std::string(255, 'x')},
  };
  for (const Case& c : cases) {
    CaptionField field;
    c.set(field, long_text);
    // The first read is what makes a deferred value. The second read, through view(), must find
    // the same text, so making it may not disturb what is kept.
    EXPECT_EQ(field.str(), c.expected) << c.what;
    EXPECT_EQ(field.view(), c.expected) << c.what << ", read again";
  }
}

TEST(CaptionField, MakesADeferredValueOnceAndOnlyWhenRead) {
  int made = 0;
  CaptionField field;
  // The counter is captured by reference, so it shows the moment the value is made and how often.
  field.Defer([&made] {
    ++made;
    return CaptionText("made");
  });
  EXPECT_EQ(made, 0);
  // The comparison is the first read and makes the value; str() below then has to reuse it, or the
  // count would reach 2.
  EXPECT_TRUE(field == Padded("made"));
  EXPECT_EQ(field.str(), Padded("made"));
  EXPECT_EQ(made, 1);
  field.Defer([&made] {
    ++made;
    return CaptionText("never read");
  });
  // An assignment drops the pending value instead of making it first, so the count stays at 1 even
  // after the next read.
  field = "set";
  EXPECT_EQ(field.str(), Padded("set"));
  EXPECT_EQ(made, 1) << "replaced before it was read";
}

}  // namespace
}  // namespace qel
