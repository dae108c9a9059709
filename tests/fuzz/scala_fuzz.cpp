// Scala's tuning files' readers under fuzzing. The input is a scale's text, then, after a line
// "%%", a keyboard map's (the whole input is also read as each). Every refusal must name its
// line or be one of the whole text's, and every key of a scale and map read must give a positive,
// finite frequency or none.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "machine/sound/scala_tuning.h"

namespace {

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "scala fuzz: %s\n", what);
  std::abort();
}

template <typename Value>
void CheckRefusal(const qel::io::ScalaReading<Value>& reading) {
  Check(reading.ok() == reading.refusal.empty(), "a reading both read and refused");
  Check(reading.ok() || reading.refusal.starts_with("line ") ||
            reading.refusal == "the text is over 1 MiB",
        "a refusal names no line");
}

void CheckKeys(const qel::io::ScalaScale& scale, const qel::io::ScalaKeyboardMap* map) {
  const bool fits = map == nullptr || !qel::io::CheckMapAgainstScale(*map, scale);
  for (int key = -1; key <= qel::io::kMaxScalaKey + 1; ++key) {
    const std::optional<double> hz = qel::io::ScalaFrequency(scale, map, key);
    Check(!hz || (std::isfinite(*hz) && *hz > 0.0), "a frequency not positive and finite");
    Check(fits || !hz, "a frequency through a map that does not fit the scale");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t split = text.find("\n%%\n");
  const std::string_view scale_text = text.substr(0, split);
  const std::string_view map_text = split == std::string_view::npos ? text : text.substr(split + 4);
  const auto scale = qel::io::ParseScl(scale_text);
  const auto map = qel::io::ParseKbm(map_text);
  CheckRefusal(scale);
  CheckRefusal(map);
  if (!scale.ok()) return 0;
  for (const qel::io::ScalaDegree& degree : scale.value->degrees)
    Check(std::isfinite(degree.ratio) && degree.ratio > 0.0 && std::isfinite(degree.cents),
          "a degree not positive and finite");
  CheckKeys(*scale.value, nullptr);
  if (map.ok()) CheckKeys(*scale.value, &*map.value);
  return 0;
}
