/*
 * Builds the title by joining the parts that apply with " - ": the message or else the generator,
 * then the states, the tuning and MIDI. RunTitleText puts the program's name before that text, and
 * BriefInFolder adds a folder, shortened by FolderShown, to an announcement. Folders are handled
 * as text alone, so they need not exist.
 */
#include "backends/common/run_title.h"

#include <array>
#include <utility>

namespace qel::io {

std::string StatusText(const TitleParts& parts) {
  std::string text;
  auto add = [&text](std::string_view part) {
    if (!text.empty()) text += " - ";
    text += part;
  };
  const std::string_view first = parts.message.empty() ? parts.generator : parts.message;
  if (!first.empty()) add(first);
  // The order here is the order in the title.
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
  // The test looks for the fixed words, not the name, so a message with "tuned to" in it leaves
  // the tuning out.
  if (!parts.tuning.empty() && parts.message.find("tuned to") == std::string_view::npos)
    add("tuned to " + std::string(parts.tuning));
  if (!parts.midi_out.empty() && parts.message.find("MIDI out") == std::string_view::npos)
    add("MIDI out to " + std::string(parts.midi_out));
  if (!parts.midi_in.empty() && parts.message.find("MIDI in") == std::string_view::npos)
    add("MIDI in from " + std::string(parts.midi_in));
  if (parts.midi_learning && parts.message.find("MIDI learn") == std::string_view::npos)
    add("MIDI learn");
  return text;
}

std::string FolderShown(const std::filesystem::path& folder, const std::filesystem::path& home) {
  const std::filesystem::path shown = folder.lexically_normal();
  std::filesystem::path base = home.lexically_normal();
  if (!base.has_filename()) base = base.parent_path();  // "/home/me/" is "/home/me"
  // A home of "/" would make every folder "~/...": no home to speak of.
  if (base.is_absolute() && base != base.root_path()) {
    // Whole components are compared: with home "/home/me", "/home/me/a" gives "a", but "/home/mex"
    // gives "../mex" and is shown whole.
    const std::filesystem::path below = shown.lexically_relative(base);
    if (below == ".") return "~";
    if (!below.empty() && *below.begin() != "..") return "~/" + below.string();
  }
  return shown.string();
}

std::string BriefInFolder(const Announcement& said, const std::filesystem::path& home) {
  if (said.folder.empty()) return said.brief;
  return said.brief + " in " + FolderShown(said.folder, home);
}

std::string RunTitleText(const TitleParts& parts) {
  const std::string status = StatusText(parts);
  return status.empty() ? "The Zelvarine" : "The Zelvarine - " + status;
}

}  // namespace qel::io
