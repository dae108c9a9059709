#include "backends/common/run_title.h"

#include <array>
#include <utility>

namespace qel::platform {

std::string RunTitleText(const TitleParts& parts) {
  std::string title = "The Zelvarine";
  auto add = [&title](std::string_view part) { title += " - " + std::string(part); };
  const std::string_view first = parts.message.empty() ? parts.generator : parts.message;
  if (!first.empty()) add(first);
  const std::array<std::pair<bool, std::string_view>, 5> states = {{
      {parts.replaying, "replaying"},
      {parts.paused, "paused"},
      {parts.recording, "recording"},
      {parts.capturing_sound, "capturing sound"},
      {parts.muted, "muted"},
  }};
  // A state the message already names ("recording to TXT2MIDI.000") is not said twice.
  for (const auto& [on, word] : states)
    if (on && parts.message.find(word) == std::string_view::npos) add(word);
  return title;
}

}  // namespace qel::platform
