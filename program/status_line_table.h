// The panel's status lines, one row each: where the line stands, the most cells its text takes,
// when the panel writes it, the state values it shows and its text made from them. The panel
// writes the two goes before every drawing and watches the areas their rows cover
// (ui/status_lines.cpp); what it keeps to know them shown comes from the same rows
// (program/shown_status.h). Adding a line is its row and its text, and a writer in
// ui/status_lines.h if anything but the panel writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "program/fixed_text.h"
#include "program/program_state.h"

namespace qel {

// When the panel writes a line: in the first go before every drawing (before the drawing area is
// set up), in the second (after it), or only as things happen, from what its writer is given.
enum class StatusGo : uint8_t { kFirst, kSecond, kOnItsOwn };

// What a line shows: a member of the program state, or a function of it returning a reference
// into it (so the value is read where it lies).
template <auto kShows>
using ShownType = std::remove_cvref_t<std::invoke_result_t<decltype(kShows), const ProgramState&>>;

template <typename TextFn, auto... kShows>
struct StatusLine {
  // The copies kept of what it shows, and those values in the state now (references into it).
  using Values = std::tuple<ShownType<kShows>...>;
  static auto ValuesIn(const ProgramState& s) {
    return std::forward_as_tuple(std::invoke(kShows, s)...);
  }
  // The text, from what it shows of the state and then what its writer is given, if anything.
  template <typename... Given>
  std::string Text(const ProgramState& s, const Given&... given) const {
    return text(std::invoke(kShows, s)..., given...);
  }

  int row, column;  // on the 60-row grid, from 1
  int width;        // the most cells the text takes
  StatusGo go;
  TextFn text;             // takes the values shown, in their order
  bool ends_line = false;  // the cursor moves on to the next row
};

template <auto... kShows, typename TextFn>
constexpr StatusLine<TextFn, kShows...> Line(int row, int column, int width, StatusGo go,
                                             TextFn text, bool ends_line = false) {
  return {row, column, width, go, text, ends_line};
}

// The lines' texts. Each go ends with a line of always the same width, so the cursor after it is
// known without making it.
namespace status_text {
std::string Offset(int16_t offset);
std::string Mode(int16_t improvise_on);
std::string Sym(int16_t sym);  // the value over a blanked line
std::string Tempo(int16_t tempo);
std::string Scale(int16_t scale, std::string_view name);
std::string Style(const FixedText<7>& style);
std::string Meter(const FixedText<6>& meter);
std::string Texture(const FixedText<3>& texture);
std::string Cf(int16_t cf);
std::string XMark(int16_t x_on);
std::string YMark(int16_t y_on);
std::string Generator(const FixedText<11>& name);
std::string X(float x);  // the point being sounded, cut to six decimals
std::string Y(float y);
std::string MidiMark(bool recording);
}  // namespace status_text

// The name of the scale in use, or none.
inline const std::string kNoScaleName;
inline const std::string& ScaleNameOf(const ProgramState& s) {
  return s.Scale >= 1 && s.Scale < static_cast<int>(s.ScaleName.size()) ? s.ScaleName[s.Scale]
                                                                        : kNoScaleName;
}

inline constexpr std::tuple kStatusLines{
    Line<&ProgramState::Offset>(40, 65, 16, StatusGo::kFirst, status_text::Offset),
    Line<&ProgramState::ImproviseOn>(41, 65, 15, StatusGo::kFirst, status_text::Mode),
    Line<&ProgramState::Sym>(42, 65, 16, StatusGo::kFirst, status_text::Sym),
    Line<&ProgramState::Tempo>(43, 65, 15, StatusGo::kFirst, status_text::Tempo),
    Line<&ProgramState::Scale, ScaleNameOf>(44, 65, 14, StatusGo::kFirst, status_text::Scale),
    Line<&ProgramState::StyleText>(45, 65, 15, StatusGo::kFirst, status_text::Style),
    Line<&ProgramState::MeterText>(46, 65, 14, StatusGo::kFirst, status_text::Meter),
    Line<&ProgramState::TextureText>(47, 65, 13, StatusGo::kFirst, status_text::Texture),
    // The longest CF reaches the X mark's column; the mark is written after it.
    Line<&ProgramState::CF>(51, 65, 11, StatusGo::kSecond, status_text::Cf),
    Line<&ProgramState::XOn>(51, 75, 1, StatusGo::kSecond, status_text::XMark),
    Line<&ProgramState::YOn>(51, 76, 1, StatusGo::kSecond, status_text::YMark),
    Line<&ProgramState::GeneratorName>(52, 65, 11, StatusGo::kSecond, status_text::Generator),
    // A point within (-100, 1000) fits.
    Line(54, 65, 14, StatusGo::kOnItsOwn, status_text::X, true),
    Line(55, 65, 14, StatusGo::kOnItsOwn, status_text::Y, true),
    Line(56, 65, 4, StatusGo::kOnItsOwn, status_text::MidiMark),
};
inline constexpr std::size_t kStatusLineCount = std::tuple_size_v<decltype(kStatusLines)>;

// Calls `each(index)` for every row of the table in order, the index a std::integral_constant
// (so that std::get<index> reads the row).
template <typename Each>
constexpr void ForEachStatusLine(Each&& each) {
  const auto each_of = [&each]<std::size_t... I>(std::index_sequence<I...>) {
    (each(std::integral_constant<std::size_t, I>{}), ...);
  };
  each_of(std::make_index_sequence<kStatusLineCount>{});
}

template <auto kText>
struct TextTag {};  // a text function as a type

// The row of the line whose text `kText` makes.
template <auto kText>
constexpr std::size_t StatusLineIndex() {
  std::size_t found = kStatusLineCount;
  ForEachStatusLine([&found](auto index) {
    // Told apart as template arguments: comparing two functions' addresses is not always a
    // constant expression (it is not with the sanitizers).
    if constexpr (std::is_same_v<TextTag<std::get<index>(kStatusLines).text>, TextTag<kText>>)
      found = index;
  });
  return found;
}

template <typename Lines>
struct StatusValuesOf;
template <typename... Lines>
struct StatusValuesOf<const std::tuple<Lines...>> {
  using type = std::tuple<typename Lines::Values...>;
};
// For every line, the copies of what it shows.
using StatusValues = StatusValuesOf<decltype(kStatusLines)>::type;

}  // namespace qel
