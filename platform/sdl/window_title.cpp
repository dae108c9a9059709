/*
 * Builds the title from its parts, joined by " - ". A message displaces the generator and the
 * states while it lasts; otherwise the states that are on follow the generator in the table's
 * fixed order.
 */
#include "platform/sdl/window_title.h"

#include <array>
#include <utility>

namespace qel::platform {

std::string WindowTitleText(const TitleParts& parts) {
  std::string title = "The Zelvarine";
  auto add = [&title](std::string_view part) { title += " - " + std::string(part); };
  if (!parts.message.empty()) {
    add(parts.message);
    return title;
  }
  if (!parts.generator.empty()) add(parts.generator);
  const std::array<std::pair<bool, std::string_view>, 4> states = {{
      {parts.paused, "paused"},
      {parts.recording, "recording"},
      {parts.capturing_sound, "capturing sound"},
      {parts.muted, "muted"},
  }};
  for (const auto& [on, word] : states)
    if (on) add(word);
  return title;
}

}  // namespace qel::platform
