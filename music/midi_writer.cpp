#include "music/midi_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "program/program.h"
#include "music/standard_midi_file.h"
#include "program/number_text.h"

namespace qel {

namespace {

constexpr long kSizeLimit_bytes = 100000;
constexpr int kLastFileNumber = 999;
constexpr int16_t kTicksPerNote = 30;
constexpr const char* kLineEnd = "\r\n";

std::string FileName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "TXT2MIDI.%03d", number);
  return name;
}

// A name is free when nothing of that name exists or what exists is empty.
bool IsTaken(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 && info.st_size != 0;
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

std::string DateText(const platform::Date& date) {
  char text[48];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

void CloseFile(MidiWriterState& m) {
  if (m.file != nullptr) std::fclose(m.file);
  m.file = nullptr;
}

// Creates (or empties) the file for writing. A FIFO could block the open or kill the program on a
// broken pipe, so only files that can hold a recording are accepted.
std::FILE* CreateFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat info;
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) ::close(fd);
  return file;
}

// Appends whole lines or nothing: a part that got out before a failure is taken back, so the file
// always ends after a complete line. When that cannot be done the file is closed, because any
// later line would follow a broken one.
bool Append(MidiWriterState& m, const std::string& text) {
  if (m.file == nullptr) return false;
  const int fd = ::fileno(m.file);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  if (done == text.size()) {
    m.bytes_written += static_cast<long>(done);
    return true;
  }
  if (done > 0 && (::ftruncate(fd, m.bytes_written) != 0 ||
                   ::lseek(fd, m.bytes_written, SEEK_SET) != m.bytes_written)) {
    CloseFile(m);
  }
  return false;
}

// The size limit: a rising sweep tells the user the recording has stopped.
void SoundSweep(Program& p) {
  for (int freq_hz = 1000; freq_hz <= 15000; freq_hz += 500) p.sys.music().Tone(freq_hz, 0.1);
}

}  // namespace

int16_t MidiOpen(Program& p, int16_t startNumber, std::string_view scaleName,
                 std::string_view title) {
  MidiWriterState& m = p.midi;
  MidiClose(p);  // one recording at a time

  int number = startNumber;
  while (number >= 0 && number <= kLastFileNumber && IsTaken(FileName(number))) ++number;
  if (number < 0 || number > kLastFileNumber) return static_cast<int16_t>(number);

  const std::string name = FileName(number);
  m.file = CreateFile(name);
  if (m.file == nullptr) return static_cast<int16_t>(number);
  m.MidiFileName = name;
  m.bytes_written = 0;
  m.MidiTime = 0;
  m.MidiStep = kTicksPerNote;

  std::string track_name(scaleName);
  track_name += title;
  std::string header;
  header += std::string("MFile 0 1 120") + kLineEnd;
  header += std::string("MTrk") + kLineEnd;
  header += "0 Meta TrkName " + Quoted(track_name) + kLineEnd;
  header += "0 Meta Copyright " + Quoted(DateText(p.sys.Today()) + " by The Zelvarine v. 3.0") +
            kLineEnd;
  header += std::string("0 TimeSig 4/4 24 8") + kLineEnd;
  header += std::string("0 Tempo 600000") + kLineEnd;
  // Notes after a missing header would make a file no converter reads.
  if (!Append(m, header)) {
    CloseFile(m);
  } else {
    p.sys.activity().recording = true;
    p.sys.Announce(platform::AnnounceFiles("recording to", {name}));
  }
  return static_cast<int16_t>(number);
}

void MidiNote(Program& p, int16_t n) {
  MidiWriterState& m = p.midi;
  if (m.file == nullptr) return;
  const std::string digits = BareDigits(n);
  // Both lines of the note go out together: a note is recorded whole or lost whole.
  const std::string lines =
      TimeField(m.MidiTime) + " On ch=2 n=" + digits + " v=64" + kLineEnd +
      TimeField(m.MidiTime + m.MidiStep - 1) + " Off ch=2 n=" + digits + " v=64" + kLineEnd;
  if (!Append(m, lines)) return;
  m.MidiTime += m.MidiStep;

  if (m.bytes_written > kSizeLimit_bytes) {
    MidiClose(p);
    SoundSweep(p);
    if (p.up.recording_stopped) p.up.recording_stopped(p);
  }
}

void MidiClose(Program& p) {
  MidiWriterState& m = p.midi;
  if (m.file == nullptr) return;
  // The track ends where the last note's step ends, so no event time goes backwards.
  const bool ended =
      Append(m, TimeField(m.MidiTime) + " Meta TrkEnd" + kLineEnd + "TrkEnd" + kLineEnd);
  CloseFile(m);  // closed even when the end lines could not be written: the file is finished
  // A Standard MIDI File beside the text, for any sequencer; never one that disagrees with it.
  const std::string mid_name = m.MidiFileName + ".mid";
  const bool converted = ended && WriteStandardMidiFile(m.MidiFileName, mid_name);
  if (!converted) std::remove(mid_name.c_str());
  p.sys.activity().recording = false;
  p.sys.Announce(platform::AnnounceFiles(
      "saved", converted ? std::vector{m.MidiFileName, mid_name} : std::vector{m.MidiFileName}));
}

}  // namespace qel
