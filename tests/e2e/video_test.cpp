// --video: the run's screen and sound as .mkv (exact), .mp4 and .webm, read back with the FFmpeg
// tools.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "machine/screen_png.h"
#include "machine/vga_palette.h"
#include "tests/support/file_cases.h"
#include "tests/support/run_program.h"
#include "tests/support/sound_analysis.h"

namespace qel::test {
namespace {

bool HaveFfmpegTools() {
  WorkFolder scratch(false);
  return scratch.RunTool({"ffprobe", "-version"}).exit_status == 0 &&
         scratch.RunTool({"ffmpeg", "-version"}).exit_status == 0;
}

// "key=value" lines of ffprobe's answer about one stream ("v:0", "a:0") or the file ("").
std::map<std::string, std::string> Probe(const WorkFolder& folder, const std::string& file,
                                         const std::string& stream) {
  std::vector<std::string> args = {"ffprobe", "-v", "error", "-of", "default=noprint_wrappers=1"};
  if (stream.empty()) {
    args.insert(args.end(), {"-show_entries", "format=duration"});
  } else {
    args.insert(args.end(), {"-select_streams", stream, "-show_entries",
                             "stream=codec_name,width,height,sample_rate,channels"});
  }
  args.push_back(file);
  std::map<std::string, std::string> values;
  for (const std::string& line : Lines(folder.RunTool(args).out)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// The rows and columns of pixels where a frame differs from the screenshot scaled up.
int DifferingPixels(const std::string& rgb, const io::Snapshot& shot, int scale) {
  int differing = 0;
  const size_t width = size_t(shot.width) * scale;
  for (size_t y = 0; y < size_t(shot.height) * scale; ++y) {
    for (size_t x = 0; x < width; ++x) {
      const io::Rgb want =
          io::kVgaPalette[shot.pixels[(y / scale) * shot.width + x / scale]];
      const char* got = rgb.data() + (y * width + x) * 3;
      if (uint8_t(got[0]) != want.r || uint8_t(got[1]) != want.g || uint8_t(got[2]) != want.b)
        ++differing;
    }
  }
  return differing;
}

// The frames of a video's stream as stored, or as shown 30 times a second: pts and checksum each.
std::vector<std::pair<std::string, std::string>> Frames(const WorkFolder& folder,
                                                        const std::string& file, bool as_shown) {
  std::vector<std::string> args = {"ffmpeg", "-v", "error", "-i", file, "-map", "0:v"};
  if (as_shown) {
    args.insert(args.end(), {"-vf", "fps=30"});
  } else {
    args.insert(args.end(), {"-fps_mode", "passthrough"});
  }
  args.insert(args.end(), {"-f", "framemd5", "-pix_fmt", "rgb24", "-"});
  std::vector<std::pair<std::string, std::string>> frames;
  for (const std::string& line : Lines(folder.RunTool(args).out)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
      fields.push_back(field.substr(field.find_first_not_of(' ')));
    if (fields.size() == 6) frames.emplace_back(fields[2], fields[5]);
  }
  return frames;
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveFfmpegTools())
      GTEST_SKIP() << "ffmpeg and ffprobe are not installed (./scripts/setup test installs them)";
  }
};

TEST_F(VideoTest, LosslessVideoHoldsTheScreenAndTheSoundExactly) {
  struct Case {
    int scale;
    double shot_s;
  };
  // The default scale, and the smallest and an odd one.
  for (const Case& c : {Case{2, 5.0}, Case{1, 1.0}, Case{3, 1.0}}) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    WorkFolder folder;
    std::ostringstream keys;
    keys << "M wait:" << c.shot_s * 1000 << " shot:shot.png";
    std::vector<std::string> args = {"--headless", "--clock", "12:00:00.00", "--max-seconds",
                                     std::to_string(c.shot_s + 1), "--keys", keys.str(),
                                     "--video", "run.mkv", "--wav", "run.wav"};
    if (c.scale != 2) args.insert(args.end(), {"--video-scale", std::to_string(c.scale)});
    const RunResult r = folder.Run(args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // No progress when standard error is no terminal: only the shot is named.
    EXPECT_EQ(r.err, "qel30g8: saved " + (folder / "shot.png").string() + "\n");

    EXPECT_EQ(Probe(folder, "run.mkv", "v:0")["codec_name"], "ffv1");
    EXPECT_EQ(Probe(folder, "run.mkv", "v:0")["width"], std::to_string(640 * c.scale));
    EXPECT_EQ(Probe(folder, "run.mkv", "a:0")["codec_name"], "flac");
    // The frame shown at the shot's time, pixel for pixel.
    const int frame = int(std::lround(c.shot_s * 30));
    const RunResult decoded = folder.RunTool(
        {"ffmpeg", "-v", "error", "-i", "run.mkv", "-vf",
         "fps=30,select=eq(n\\," + std::to_string(frame) + ")", "-frames:v", "1", "-f", "rawvideo",
         "-pix_fmt", "rgb24", "frame.rgb"});
    ASSERT_EQ(decoded.exit_status, 0) << decoded.err;
    const std::optional<io::Snapshot> shot =
        io::ReadPng((folder / "shot.png").string());
    ASSERT_TRUE(shot);
    const std::string rgb = folder.Read("frame.rgb");
    ASSERT_EQ(rgb.size(), size_t(shot->width) * shot->height * c.scale * c.scale * 3);
    EXPECT_EQ(DifferingPixels(rgb, *shot, c.scale), 0);

    // The sound is the sound file's, sample for sample, and the pictures last as long.
    const RunResult sound = folder.RunTool({"ffmpeg", "-v", "error", "-i", "run.mkv", "-f", "wav",
                                            "-acodec", "pcm_s16le", "sound.wav"});
    ASSERT_EQ(sound.exit_status, 0) << sound.err;
    const std::vector<int16_t> wav = ReadSoundFile((folder / "run.wav").string());
    ASSERT_GT(wav.size(), size_t(c.shot_s * 44100));
    EXPECT_TRUE(ReadSoundFile((folder / "sound.wav").string()) == wav) << "the sound differs";
    const double duration_s = std::stod(Probe(folder, "run.mkv", "")["duration"]);
    EXPECT_NEAR(duration_s, double(wav.size()) / 44100, 1.0 / 30 + 0.002);

    // A frame that shows what the one before showed is not stored: the one before shows on, to
    // the end of the run, where the last picture is stored once more to end with the sound.
    const auto stored = Frames(folder, "run.mkv", false);
    const auto shown = Frames(folder, "run.mkv", true);
    ASSERT_FALSE(stored.empty());
    EXPECT_LT(stored.size(), shown.size() / 2);
    for (size_t i = 1; i + 1 < stored.size(); ++i)
      EXPECT_NE(stored[i].second, stored[i - 1].second) << "stored again at " << stored[i].first;
    EXPECT_NEAR(double(shown.size()), double(wav.size()) / 44100 * 30, 1.5);
  }
}

TEST_F(VideoTest, SharingFormatsOpenWithTheirStreams) {
  struct Case {
    const char* file;
    const char* video, *audio, *sample_rate;
  };
  for (const Case& c : {Case{"run.mp4", "h264", "aac", "44100"},
                        Case{"run.webm", "vp9", "opus", "48000"}}) {
    SCOPED_TRACE(c.file);
    WorkFolder folder;
    const RunResult r = folder.Run({"--headless", "--clock", "12:00:00.00", "--max-seconds",
                                    "4.5", "--keys", "M", "--video", c.file, "--wav", "run.wav"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    std::map<std::string, std::string> video = Probe(folder, c.file, "v:0");
    std::map<std::string, std::string> audio = Probe(folder, c.file, "a:0");
    EXPECT_EQ(video["codec_name"], c.video);
    EXPECT_EQ(video["width"], "1280");
    EXPECT_EQ(video["height"], "960");
    EXPECT_EQ(audio["codec_name"], c.audio);
    EXPECT_EQ(audio["sample_rate"], c.sample_rate);
    EXPECT_EQ(audio["channels"], "1");
    const double run_s = double(ReadSoundFile((folder / "run.wav").string()).size()) / 44100;
    EXPECT_NEAR(std::stod(Probe(folder, c.file, "")["duration"]), run_s, 0.05);
    // Frames showing what the one before showed are not stored, but a key frame is, every 2 s.
    const RunResult packets = folder.RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                              "-show_entries", "packet=pts_time,flags", "-of",
                                              "csv=p=0", c.file});
    std::vector<double> key_times_s;
    for (const std::string& line : Lines(packets.out))
      if (line.find(",K") != std::string::npos) key_times_s.push_back(std::stod(line));
    ASSERT_EQ(key_times_s.size(), 3u) << packets.out;
    for (size_t i = 1; i < key_times_s.size(); ++i)
      EXPECT_NEAR(key_times_s[i] - key_times_s[i - 1], 2.0, 0.002);
    EXPECT_LT(Lines(packets.out).size(), size_t(run_s * 30 / 2));
    EXPECT_NEAR(double(Frames(folder, c.file, true).size()), run_s * 30, 1.5);
    EXPECT_FALSE(std::filesystem::exists(folder / (std::string(c.file) + ".tmp")));
  }
}

// A failed video is said, and the progress line shown for it is not: its share would be progress
// towards nothing.
TEST_F(VideoTest, AVideoThatCannotBeWrittenIsSaidAndLeavesNothing) {
  WorkFolder folder;
  const RunResult r = folder.Run({"--headless", "--clock", "12:00:00.00", "--max-seconds", "1",
                                  "--progress", "--video", "no-such-folder/run.mp4"});
  EXPECT_NE(r.err.find("qel30g8: cannot write the video no-such-folder/run.mp4"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("% of the run"), std::string::npos) << r.err;
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(Listing(folder.path()).size(), 1u) << "only the title program";

  // The same run with a video that can be written shows its progress to the end.
  const RunResult shown = folder.Run({"--headless", "--clock", "12:00:00.00", "--max-seconds",
                                      "1", "--progress", "--video", "run.mkv"});
  EXPECT_EQ(shown.exit_status, 0) << shown.err;
  EXPECT_NE(shown.err.find("qel30g8: 100% of the run, "), std::string::npos) << shown.err;
}

}  // namespace
}  // namespace qel::test
