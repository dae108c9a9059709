#include "music/midi_writer.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "program/program.h"
#include "midi/standard_midi_file.h"
#include "program/number_text.h"

namespace qel {

namespace {

using Claim = io::RecordingFile::Claim;

constexpr long kSizeLimit_bytes = 100000;
constexpr int kLastFileNumber = 999;
constexpr int16_t kTicksPerNote = 30;
constexpr const char* kLineEnd = "\r\n";

std::string FileName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "TXT2MIDI.%03d", number);
  return name;
}

// The sign position, the digits, one blank.
std::string TimeField(int32_t ticks) { return PrintedNumber(ticks); }

// A string in the converter's syntax: the quote and the backslash are escaped by a backslash.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string DateText(const io::Date& date) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

// The two end lines for a track whose last step ends at time_ticks. They stand in the file from
// its header on, each note going in before them, so a recording is always whole.
std::string EndLines(int32_t time_ticks) {
  return TimeField(time_ticks) + " Meta TrkEnd" + kLineEnd + "TrkEnd" + kLineEnd;
}

// The size limit: a rising sweep tells the user the recording has stopped.
void SoundSweep(Program& p) {
  for (int freq_hz = 1000; freq_hz <= 15000; freq_hz += 500) p.sys.music().Tone(freq_hz, 0.1);
}

}  // namespace

int16_t MidiOpen(Program& p, int16_t start_number, std::string_view scale_name,
                 std::string_view title) {
  MidiWriterState& m = p.midi;
  MidiClose(p);  // one recording at a time

  int number = start_number;
  for (; number >= 0 && number <= kLastFileNumber; ++number) {
    const Claim claim = m.file.Open(FileName(number));
    if (claim == Claim::kClaimed) break;
    if (claim == Claim::kFailed) return static_cast<int16_t>(number);
  }
  if (number < 0 || number > kLastFileNumber) return static_cast<int16_t>(number);

  const std::string name = FileName(number);
  m.MidiFileName = name;
  m.MidiTime = 0;
  m.MidiStep = kTicksPerNote;

  std::string track_name(scale_name);
  track_name += title;
  std::string header;
  header += std::string("MFile 0 1 120") + kLineEnd;
  header += std::string("MTrk") + kLineEnd;
  header += "0 Meta TrkName " + Quoted(track_name) + kLineEnd;
  header += "0 Meta Copyright " + Quoted(DateText(p.sys.Today()) + " by The Zelvarine v. 3.0") +
            kLineEnd;
  header += std::string("0 TimeSig 4/4 24 8") + kLineEnd;
  header += std::string("0 Tempo 600000") + kLineEnd;
  // Notes after a missing header would make a file no converter reads; the empty file stays free,
  // and one made just now goes again.
  if (!m.file.Append(header, EndLines(0))) {
    m.file.CloseAndRemoveIfUnwritten();
  } else {
    p.sys.activity().recording = true;
    p.sys.Announce(io::AnnounceFiles("recording to", {name}));
  }
  return static_cast<int16_t>(number);
}

void MidiNote(Program& p, int16_t n) {
  MidiWriterState& m = p.midi;
  if (!m.file.is_open()) return;
  const std::string digits = BareDigits(n);
  // Both lines of the note go out together: a note is recorded whole or lost whole.
  const std::string lines =
      TimeField(m.MidiTime) + " On ch=2 n=" + digits + " v=64" + kLineEnd +
      TimeField(m.MidiTime + m.MidiStep - 1) + " Off ch=2 n=" + digits + " v=64" + kLineEnd;
  if (!m.file.Append(lines, EndLines(m.MidiTime + m.MidiStep))) return;
  m.MidiTime += m.MidiStep;

  if (m.file.body_bytes() > kSizeLimit_bytes) {
    MidiClose(p);
    SoundSweep(p);
    if (p.up.recording_stopped) p.up.recording_stopped(p);
  }
}

void MidiClose(Program& p) {
  MidiWriterState& m = p.midi;
  if (!m.file.is_open()) return;
  // The track ends where the last note's step ends, so no event time goes backwards; those end
  // lines are in the file already.
  const std::optional<std::string> text = m.file.Contents();
  m.file.Close();
  // A Standard MIDI File beside the text, for any sequencer.
  const std::string mid_name = m.MidiFileName + ".mid";
  if (!text)
    std::fprintf(stderr, "qel30g8: cannot write the MIDI file %s: its recording cannot be read\n",
                 mid_name.c_str());
  const bool converted = text && WriteStandardMidiFile(*text, mid_name);
  if (!converted) p.sys.NoteOutputFailed();
  p.sys.activity().recording = false;
  p.sys.Announce(io::AnnounceFiles(
      "saved", converted ? std::vector{m.MidiFileName, mid_name} : std::vector{m.MidiFileName}));
}

}  // namespace qel
