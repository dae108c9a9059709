// The music-string player end to end against a recording output: what reaches the output, the
// music log, and the sound file.
#include "machine/sound/music_player.h"

#include <sndfile.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/sound_file.h"
#include "machine/sound/tuning.h"
#include "tests/support/files.h"
#include "tests/support/midi_reading.h"
#include "tests/support/sound_analysis.h"

namespace qel::io {
namespace {

namespace fs = std::filesystem;

// Records every sound and moves its own clock on by each sound's duration, as headless does; it
// takes the samples unless told otherwise.
class TestOutput : public SoundOutput {
 public:
  explicit TestOutput(bool takes_samples = true) : takes_samples_(takes_samples) {}
  struct Call {
    size_t first, count;  // in all
    double start_s, duration_s;
  };
  void Play(std::span<const int16_t> samples, double duration_s) override {
    calls.push_back({all.size(), samples.size(), now_s, duration_s});
    all.insert(all.end(), samples.begin(), samples.end());
    now_s += duration_s;
  }
  bool TakesSamples() const override { return takes_samples_; }
  double NowSeconds() const override { return now_s; }
  std::vector<int16_t> Samples(const Call& c) const {
    return {all.begin() + static_cast<long>(c.first),
            all.begin() + static_cast<long>(c.first + c.count)};
  }

  std::vector<int16_t> all;
  std::vector<Call> calls;
  double now_s = 0;

 private:
  bool takes_samples_;
};

// The energy of one frequency in a whole stretch of samples.
double Power(const std::vector<int16_t>& x, double freq_hz) {
  return test::Power(x, 0, x.size(), freq_hz, kSampleRate_hz);
}

// Looks at from up to but not including to; an empty stretch counts as silent, which adjoining
// notes rely on.
bool AllZero(const std::vector<int16_t>& x, size_t from, size_t to) {
  return std::all_of(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(to),
                     [](int16_t v) { return v == 0; });
}

// Rounds an absolute time to the nearest sample, halves upward for positive times: 0.125 s is
// 5512.5 samples and gives 5513.
int64_t SampleAt(double t_s) { return std::llround(t_s * kSampleRate_hz); }

class MusicPlayerTest : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  static std::string Read(const std::string& path) { return test::ReadFile(path); }

  const test::TempFolder folder_;
  TestOutput out_;
};

TEST_F(MusicPlayerTest, StartStateIsAQuarterAtTempo120Normal) {
  MusicPlayer player(out_, {});
  ASSERT_TRUE(player.Play("n=34"));
  ASSERT_EQ(out_.calls.size(), 1u);
  // A quarter at tempo 120 lasts 60 / 120 = 0.5 s, which is 22050 samples at 44100 a second.
  EXPECT_DOUBLE_EQ(out_.calls[0].duration_s, 0.5);
  ASSERT_EQ(out_.calls[0].count, 22050u);
  const std::vector<int16_t> s = out_.Samples(out_.calls[0]);
  // 7/8 of 22050 is 19293.75, so sample 19294 is the first silent one.
  EXPECT_TRUE(AllZero(s, 19294, s.size()));  // silent after 7/8 of the length
  EXPECT_FALSE(AllZero(s, 19000, 19294));
  // The comparison pitch is one semitone higher, so a note number off by one would fail here.
  EXPECT_GT(Power(s, 440), 1000 * Power(s, 466.16));
}

TEST_F(MusicPlayerTest, TheProgramsStartStringsThenNotes) {
  MusicPlayer player(out_, {});
  // Blanks inside a command and either letter case are accepted.
  EXPECT_TRUE(player.Play("T =120"));
  EXPECT_TRUE(player.Play("MF L16 mn"));
  EXPECT_TRUE(out_.calls.empty());  // state only
  EXPECT_TRUE(player.Play("n=46"));
  EXPECT_TRUE(player.Play("n=0"));
  EXPECT_TRUE(player.Play("l48"));
  EXPECT_TRUE(player.Play("n=84"));
  ASSERT_EQ(out_.calls.size(), 3u);
  // A sixteenth at tempo 120 lasts 240 / (120 * 16) = 0.125 s.
  EXPECT_DOUBLE_EQ(out_.calls[0].duration_s, 0.125);
  EXPECT_EQ(out_.calls[0].count, 5513u);  // 5512.5 rounded, the half carried on
  EXPECT_DOUBLE_EQ(out_.calls[1].duration_s, 0.125);
  EXPECT_EQ(out_.calls[1].count, 5512u);
  EXPECT_TRUE(AllZero(out_.Samples(out_.calls[1]), 0, 5512));  // a rest
  EXPECT_DOUBLE_EQ(out_.calls[2].duration_s, 240.0 / (120 * 48));
  // Rounding does not pile up from note to note: 5513 + 5512 gives exactly the 11025 samples of
  // 0.25 s, and the total is the end time rounded once.
  EXPECT_EQ(out_.all.size(), static_cast<size_t>(SampleAt(0.25 + 240.0 / 5760)));
}

TEST_F(MusicPlayerTest, EachNoteOfAStringIsOnePlay) {
  MusicPlayer player(out_, {});
  ASSERT_TRUE(player.Play("L16 n=34 n=0 n=46"));
  ASSERT_EQ(out_.calls.size(), 3u);
  for (const auto& c : out_.calls) EXPECT_DOUBLE_EQ(c.duration_s, 0.125);
  // Note 46 is twelve semitones above note 34, so it sounds an octave higher, at 880 Hz instead of
  // 440.
  EXPECT_GT(Power(out_.Samples(out_.calls[2]), 880),
            1000 * Power(out_.Samples(out_.calls[2]), 440));
}

TEST_F(MusicPlayerTest, ARefusedStringPlaysNothingAndChangesNothing) {
  MusicPlayer player(out_, {});
  ASSERT_TRUE(player.Play("l8 T=60 ms"));
  // The first string opens with valid settings and fails only at its note, one above the 84
  // accepted elsewhere. Had those settings stuck, the next note would last 240 / (200 * 16) =
  // 0.075 s.
  for (const char* bad : {"l16 T=200 ml n=85", "n=85", "L0 n=1", "ml X", "T=20 n=1", "n=-1"}) {
    EXPECT_FALSE(player.Play(bad)) << bad;
  }
  EXPECT_TRUE(out_.calls.empty());
  ASSERT_TRUE(player.Play("n=34"));
  ASSERT_EQ(out_.calls.size(), 1u);
  // Still an eighth at 60 (0.5 s), staccato (3/4 sounding).
  EXPECT_DOUBLE_EQ(out_.calls[0].duration_s, 0.5);
  const std::vector<int16_t> s = out_.Samples(out_.calls[0]);
  // 3/4 of 22050 is 16537.5, so silence starts at sample 16538.
  EXPECT_TRUE(AllZero(s, 16538, s.size()));
  EXPECT_FALSE(AllZero(s, 16300, 16538));
}

TEST_F(MusicPlayerTest, ToneLastsItsTicks) {
  MusicPlayer player(out_, {});
  player.Tone(1000, 0.1);
  player.Tone(15000, 18.2);
  ASSERT_EQ(out_.calls.size(), 2u);
  // Tone lengths count ticks, 18.2 to the second: 0.1 ticks is about 0.0055 s, or 242 samples.
  EXPECT_DOUBLE_EQ(out_.calls[0].duration_s, 0.1 / 18.2);
  EXPECT_EQ(out_.calls[0].count, 242u);
  EXPECT_DOUBLE_EQ(out_.calls[1].duration_s, 1.0);
  const std::vector<int16_t> s = out_.Samples(out_.calls[1]);
  // A third harmonic at 45000 Hz lies above half the sample rate and would come back at 45000 -
  // 44100 = 900 Hz, so hardly any energy may appear there.
  EXPECT_GT(Power(s, 15000), 1e6 * Power(s, 900));     // 900 Hz: where 3 x 15000 would fold
  EXPECT_FALSE(AllZero(s, s.size() - 200, s.size()));  // a tone sounds to its end
}

TEST_F(MusicPlayerTest, LogLinesGoToTheFileAndTheListener) {
  const std::string log = Path("music.log");
  std::vector<std::string> heard;
  {
    MusicPlayer player(out_, {"", log});
    player.SetListener([&](const std::string& line) { heard.push_back(line); });
    player.Play("T =120");
    player.Play("MF L16 mn");
    player.Play("n=46");
    out_.now_s += 0.0001;  // time passing between strings, as keyboard reads do
    player.Play("n=90");
    player.Tone(1000, 0.1);
    player.Tone(1500.5, 2);
    player.Play("l16");
    // The log appears whole when the player finishes, never before.
    EXPECT_FALSE(fs::exists(log));
    EXPECT_TRUE(player.Finish());
    // Each line carries the time before its sound. The sixteenth ends at 0.125 and the pause makes
    // that 0.1251; the refused note takes no time, so the tone shares its stamp, and 0.1 / 18.2 s
    // later the next one starts at 0.130595.
    EXPECT_EQ(Read(log),
              "0.000000 T =120\n"
              "0.000000 MF L16 mn\n"
              "0.000000 n=46\n"
              "0.125100 n=90 refused\n"
              "0.125100 tone 1000 0.1\n"
              "0.130595 tone 1500.5 2\n"
              "0.240485 l16\n");
  }
  // The listener gets the same lines, refused note included, but without the times.
  EXPECT_EQ(heard, (std::vector<std::string>{"T =120", "MF L16 mn", "n=46", "n=90 refused",
                                             "tone 1000 0.1", "tone 1500.5 2", "l16"}));
}

struct SoundRead {
  // libsndfile expects the format field to be zero when a file is opened for reading.
  SF_INFO info{};
  std::vector<int16_t> samples;
  bool ok = false;
};

SoundRead ReadSound(const std::string& path) {
  SoundRead r;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &r.info);
  if (!f) return r;
  // Frames equal samples only with one channel, which is what the player writes.
  r.samples.resize(static_cast<size_t>(r.info.frames));
  r.ok = sf_read_short(f, r.samples.data(), r.info.frames) == r.info.frames;
  sf_close(f);
  return r;
}

TEST_F(MusicPlayerTest, WavHoldsTheNotesAtTheirTimes) {
  const std::string wav = Path("run.wav");
  {
    MusicPlayer player(out_, {wav, ""});
    // Moving the clock by hand stands for time in which nothing plays; the file has to hold it as
    // silence.
    out_.now_s = 0.3;  // the first note comes after some silence
    player.Play("T =120");
    player.Play("MF L16 mn");
    player.Play("n=46");
    player.Play("n=34");
    out_.now_s += 1.0 / 3;  // a pause
    player.Play("ml l8 n=60");
    player.Tone(1000, 0.1);
    // No sound follows this pause, so it is Finish that must fill the file up to the current time.
    out_.now_s += 0.2;
    player.Finish();
  }
  const SoundRead r = ReadSound(wav);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(r.info.samplerate, 44100);
  EXPECT_EQ(r.info.channels, 1);
  ASSERT_EQ(r.info.frames, SampleAt(out_.now_s));  // as long as the run
  ASSERT_EQ(out_.calls.size(), 4u);
  // Walks the sounds in order: zeros up to the start of each, then exactly the samples the output
  // received, and zeros after the last.
  size_t end_of_last = 0;
  for (const auto& c : out_.calls) {
    const auto at = static_cast<size_t>(SampleAt(c.start_s));
    EXPECT_TRUE(AllZero(r.samples, end_of_last, at)) << c.start_s;
    const std::vector<int16_t> in_file(r.samples.begin() + static_cast<long>(at),
                                       r.samples.begin() + static_cast<long>(at + c.count));
    EXPECT_EQ(in_file, out_.Samples(c)) << "sound at " << c.start_s;
    end_of_last = at + c.count;
  }
  EXPECT_TRUE(AllZero(r.samples, end_of_last, r.samples.size()));
  EXPECT_EQ(SampleAt(out_.calls[0].start_s), 13230);
  // The third sound follows the opening silence, two sixteenths of 0.125 s and the pause.
  EXPECT_EQ(SampleAt(out_.calls[2].start_s), SampleAt(0.3 + 0.25 + 1.0 / 3));
}

TEST_F(MusicPlayerTest, SoundFileFormatFollowsTheEnding) {
  struct Row {
    std::string name;
    int major;
  };
  for (const Row& row : {Row{"a.wav", SF_FORMAT_WAV}, Row{"b.WAV", SF_FORMAT_WAV},
                         Row{"c.flac", SF_FORMAT_FLAC}, Row{"d.OGG", SF_FORMAT_OGG}}) {
    TestOutput out;
    {
      MusicPlayer player(out, {Path(row.name), ""});
      player.Play("n=34");
      out.now_s += 0.5;
      player.Finish();
    }
    const SoundRead r = ReadSound(Path(row.name));
    ASSERT_TRUE(r.ok) << row.name;
    EXPECT_EQ(r.info.format & SF_FORMAT_TYPEMASK, row.major) << row.name;
    ASSERT_EQ(r.info.frames, SampleAt(1.0)) << row.name;
    // Even through a lossy encoding the note is there at its pitch, then silence.
    const std::vector<int16_t> note(r.samples.begin() + 1000, r.samples.begin() + 19000);
    EXPECT_GT(Power(note, 440), 100 * Power(note, 523.25)) << row.name;
    const std::vector<int16_t> rest(r.samples.begin() + 30000, r.samples.end());
    EXPECT_LT(Power(rest, 440), 1e-6 * Power(note, 440)) << row.name;
  }
}

// A name in no format the program writes makes no file at all, rather than a WAV misnamed.
TEST_F(MusicPlayerTest, SoundFileWithAnUnknownEndingIsRefused) {
  // Only the last ending counts, so "x.wav.txt" is refused although it contains .wav.
  for (const std::string name : {"e.mp3", "noending", "x.wav.txt"}) {
    testing::internal::CaptureStderr();
    {
      MusicPlayer player(out_, {Path(name), ""});
      player.Play("n=34");
      EXPECT_FALSE(player.Finish()) << name;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(name + ": its name ends in none of .wav, .flac or .ogg"), std::string::npos)
        << err;
    EXPECT_FALSE(std::filesystem::exists(Path(name))) << name;
  }
}

TEST_F(MusicPlayerTest, FilesThatCannotBeWrittenAreReportedAndTheRunGoesOn) {
  testing::internal::CaptureStderr();
  MusicPlayer player(out_, {Path("no/such/dir/run.wav"), Path("no/such/dir/music.log")});
  // The capture ends before anything is played, so both messages, one line for each file, must
  // come from the constructor.
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_NE(err.find("run.wav"), std::string::npos) << err;
  EXPECT_NE(err.find("music.log"), std::string::npos) << err;
  EXPECT_TRUE(player.Play("n=34"));
  player.Tone(1000, 1);
  // Playing still works without the files, but Finish reports that they were not written.
  EXPECT_FALSE(player.Finish());
  EXPECT_EQ(out_.calls.size(), 2u);
}

// What a run of the player leaves, all but the samples the output was handed.
struct PlayedRun {
  std::vector<std::string> notes;                // the note listener's calls, written out
  std::vector<std::pair<double, double>> plays;  // each Play's start and duration
  int64_t end_sample = 0;
  std::string log, midi;
  std::vector<int16_t> handed, heard, wav;  // to the output, the sound listener, the sound file
};

// Notes, rests, tempo changes, tones shorter than a fade and pauses between them: the timeline's
// fractions carried from sound to sound, as the program plays them.
PlayedRun PlayAll(TestOutput& out, const test::TempFolder& folder, bool wav, bool listen) {
  PlayedRun run;
  const std::string log = (folder / "m.log").string(), midi = (folder / "h.mid").string();
  {
    MusicPlayer player(out, {wav ? (folder / "w.wav").string() : "", log, midi});
    player.SetNoteListener([&](int64_t onset, int64_t sound, int64_t total, double freq_hz) {
      run.notes.push_back(std::to_string(onset) + " " + std::to_string(sound) + " " +
                          std::to_string(total) + " " + std::to_string(freq_hz));
    });
    if (listen) {
      player.SetSoundListener([&](int64_t onset, std::span<const int16_t> samples) {
        run.heard.resize(size_t(onset));
        run.heard.insert(run.heard.end(), samples.begin(), samples.end());
      });
    }
    for (const char* music : {"T =120", "MF L16 mn", "n=46", "n=0", "ms n=34", "T =97 l48 n=60",
                              "ml L32 n=84 n=1", "mn l24 n=12"}) {
      player.Play(music);
      player.Tone(1000 + 37 * out.now_s, 0.013);  // 31 samples, faded at both ends
      out.now_s += 0.0001234;                     // the reads between
    }
    player.Tone(3000, 18.2);  // a second
    run.end_sample = player.NowSample();
    EXPECT_TRUE(player.Finish());
  }
  for (const TestOutput::Call& call : out.calls)
    run.plays.emplace_back(call.start_s, call.duration_s);
  run.handed = out.all;
  run.log = folder.Read("m.log");
  run.midi = folder.Read("h.mid");
  if (wav) run.wav = ReadSound((folder / "w.wav").string()).samples;
  return run;
}

// An output that takes no samples is handed none, and nothing is rendered for it; whatever else
// takes them (a sound file, a sound listener) gets every sample, and the timeline, the log, the
// MIDI file and the notes are those of a run that rendered everything.
TEST(MusicPlayerSamples, RenderedOnlyWhenSomethingTakesThem) {
  const test::TempFolder reference_folder;
  TestOutput taking;
  const PlayedRun reference = PlayAll(taking, reference_folder, true, true);
  ASSERT_GT(reference.handed.size(), 70000u);
  ASSERT_EQ(int64_t(reference.wav.size()), reference.end_sample);
  // The listener's sounds at their onsets are the sound file up to the last one.
  ASSERT_EQ(reference.heard,
            std::vector<int16_t>(reference.wav.begin(),
                                 reference.wav.begin() + long(reference.heard.size())));
  struct Row {
    const char* takers;
    bool output_takes, wav, listen;
  };
  for (const Row& row :
       {Row{"nothing", false, false, false}, Row{"the sound file", false, true, false},
        Row{"a sound listener", false, false, true}, Row{"the output", true, false, false}}) {
    SCOPED_TRACE(row.takers);
    const test::TempFolder folder;
    TestOutput out(row.output_takes);
    const PlayedRun run = PlayAll(out, folder, row.wav, row.listen);
    EXPECT_EQ(run.notes, reference.notes);
    EXPECT_EQ(run.plays, reference.plays);
    EXPECT_EQ(run.end_sample, reference.end_sample);
    EXPECT_EQ(run.log, reference.log);
    EXPECT_EQ(run.midi, reference.midi);
    EXPECT_EQ(run.handed.empty(), !row.output_takes && !row.wav && !row.listen);
    if (!run.handed.empty()) {
      EXPECT_EQ(run.handed, reference.handed);
    }
    if (row.wav) {
      EXPECT_EQ(run.wav, reference.wav);
    }
    if (row.listen) {
      EXPECT_EQ(run.heard, reference.heard);
    }
  }
}

// Nineteen equal steps: each note's sound in the file, measured, and its pitch in the MIDI file
// of what was heard, as a receiver sounds it in either form, within a cent of the tuning.
TEST_F(MusicPlayerTest, TunedNotesSoundAtTheTuningsFrequenciesInTheWavAndTheMidi) {
  std::string scale = "nineteen\n19\n";
  for (int i = 1; i <= 19; ++i) scale += std::to_string(1200.0 * i / 19) + "\n";
  const ScalaReading<Tuning> tuning = MakeTuning("19.scl", scale, "", std::nullopt);
  ASSERT_TRUE(tuning.ok()) << tuning.refusal;
  const std::vector<int> notes = {1, 20, 33, 34, 35, 52, 71, 84};
  for (const TuningForm form : {TuningForm::kPitchBend, TuningForm::kTuningMessage}) {
    SCOPED_TRACE(form == TuningForm::kPitchBend ? "bends" : "tuning changes");
    out_ = TestOutput();
    const std::string wav = Path("tuned.wav"), midi = Path("tuned.mid");
    {
      MusicPlayer player(out_, {wav, "", midi}, SoundTuning{tuning.value->note_hz, form});
      player.Play("T =120 MN L4");
      for (const int note : notes) player.Play("n=" + std::to_string(note));
      player.Finish();
    }
    const SoundRead sound = ReadSound(wav);
    ASSERT_TRUE(sound.ok);
    const std::optional<test::MidiContent> content = test::ReadMidi(Read(midi));
    ASSERT_TRUE(content);
    ASSERT_EQ(out_.calls.size(), notes.size());
    ASSERT_EQ(content->notes.size(), notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
      const double expected_hz = 440.0 * std::exp2((notes[i] - 34) / 19.0);
      // The steady middle of the sound, clear of its fades.
      const auto at = static_cast<size_t>(SampleAt(out_.calls[i].start_s));
      const double measured_hz =
          test::ZeroCrossingFrequency_hz(sound.samples, at + 2000, 15000, kSampleRate_hz);
      EXPECT_NEAR(1200 * std::log2(measured_hz / expected_hz), 0, 1) << "note " << notes[i];
      EXPECT_NEAR(1200 * std::log2(content->notes[i].heard_hz / expected_hz), 0, 1)
          << "note " << notes[i] << " in the MIDI file";
      // Bends go round the channels so that no two notes in a row share one.
      if (form == TuningForm::kPitchBend && i > 0) {
        EXPECT_NE(content->notes[i].channel, content->notes[i - 1].channel);
      }
    }
    if (form == TuningForm::kPitchBend) {
      ASSERT_FALSE(content->bend_ranges.empty());
      for (const int range : content->bend_ranges) EXPECT_EQ(range, kBendRange_semitones);
    }
  }
}

TEST(SoundFileWriter, PadsToAPositionAndWritesAfterIt) {
  const test::TempFolder folder;
  const std::string path = (folder / "sound.wav").string();
  {
    SoundFile f;
    ASSERT_TRUE(f.Open(path, 44100));
    // PadTo takes an absolute position, not a number of samples to add: the 100 ones start at
    // 10000, and a later PadTo(50) adds nothing.
    f.PadTo(10000);
    const std::vector<int16_t> ones(100, 1);
    f.Write(ones);
    f.PadTo(50);  // already past: nothing
    EXPECT_EQ(f.samples_written(), 10100);
    EXPECT_FALSE(fs::exists(path)) << "the file appears when closed";
    EXPECT_TRUE(f.Close());
  }
  const SoundRead r = ReadSound(path);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.samples.size(), 10100u);
  EXPECT_TRUE(AllZero(r.samples, 0, 10000));
  EXPECT_TRUE(
      std::all_of(r.samples.begin() + 10000, r.samples.end(), [](int16_t v) { return v == 1; }));
}

// Past the 32-bit sizes of a WAV header the file goes on as RF64, every sample kept; the limit is
// made small here, as a real one means a file of more than 4 GiB.
TEST(SoundFileWriter, AWavPastItsSizeLimitBecomesRf64) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("rf64_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  struct Row {
    int64_t samples;
    int major;
  };
  for (const Row& row : {Row{40000, SF_FORMAT_WAV}, Row{150000, SF_FORMAT_RF64}}) {
    SCOPED_TRACE(row.samples);
    const std::string path = (folder / "big.wav").string();
    // At two bytes a sample, 40000 samples take 80000 bytes and stay below the limit, while 150000
    // take 300000 and pass it.
    SoundFile f(200000);  // bytes: 100000 samples
    ASSERT_TRUE(f.Open(path, 44100));
    std::vector<int16_t> ramp(7000);
    for (int64_t done = 0; done < row.samples; done += int64_t(ramp.size())) {
      // Each value is its position modulo 30000, which fits 16 bits, so a block lost or repeated
      // at the change of format would shift the values after it.
      for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t((done + int64_t(i)) % 30000);
      // The last block may be shorter: 40000 samples are five blocks of 7000 and one of 5000.
      f.Write(std::span(ramp).first(size_t(std::min<int64_t>(row.samples - done, 7000))));
    }
    ASSERT_TRUE(f.Close());
    const SoundRead r = ReadSound(path);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.info.format & SF_FORMAT_TYPEMASK, row.major);
    ASSERT_EQ(int64_t(r.samples.size()), row.samples);
    // A step of 997 is smaller than a block of 7000, so every full block is sampled several times.
    for (int64_t i = 0; i < row.samples; i += 997) ASSERT_EQ(r.samples[size_t(i)], i % 30000) << i;
    // Only big.wav may remain: no helper file is left over, and the second round replaces the
    // first round's file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace qel::io
