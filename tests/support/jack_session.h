// A JACK server of the test's own, with its dummy driver (no sound device needed) and a name of
// its own, so nothing else on the machine is touched; a client of it that records every MIDI
// event it gets with its time (tests/tools/midi_recorder.cpp), and one that is the transport's
// timebase master (tests/tools/jack_transport_master.cpp).
#pragma once

#include <signal.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/midi_reading.h"

namespace qel::test {

class JackServer {
 public:
  static constexpr int kRate_hz = 44100;

  // jackd is there (Debian's jackd2).
  static bool Installed();
  // Starts the server (period_frames a cycle) and makes it this process's JACK server
  // (JACK_DEFAULT_SERVER), so the programs the test starts find it. False with *why when it could
  // not be started.
  bool Start(int period_frames, std::string* why);
  JackServer() = default;
  ~JackServer() { Stop(); }
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;
  void Stop();
  // Holds the server still (SIGSTOP), as a machine too busy to run it would, and lets it go on.
  void Pause() { server_.Signal(SIGSTOP); }
  void Resume() { server_.Signal(SIGCONT); }
  // What the server said (late cycles, clients that did not finish in time).
  std::string Log() const { return folder_.Read("jackd.out") + folder_.Read("jackd.err"); }

 private:
  TempFolder folder_;
  ChildProcess server_;
  std::string name_;
};

// A test with a JACK server of its own, skipped where jackd2 is not installed. A fixture that
// adds to SetUp calls this one first and goes on only if `Started()`.
class JackServerTest : public ::testing::Test {
 protected:
  explicit JackServerTest(int period_frames) : period_frames_(period_frames) {}
  void SetUp() override {
    if (!JackServer::Installed())
      GTEST_SKIP() << "jackd2 is not installed (scripts/setup test installs it)";
    std::string why;
    ASSERT_TRUE(server_.Start(period_frames_, &why)) << why;
  }
  // A failed test shows what the server said: late cycles explain lost events.
  void TearDown() override {
    if (HasFailure()) std::fprintf(stderr, "JACK server's log:\n%s\n", server_.Log().c_str());
  }
  bool Started() const { return !IsSkipped() && !HasFatalFailure(); }

  JackServer server_;

 private:
  int period_frames_;
};

struct RecordedEvent {
  int64_t at_us;  // on the steady clock
  std::vector<uint8_t> bytes;
};

class MidiRecorder {
 public:
  // Starts the recorder as client `client` and waits for its input port.
  bool Start(const std::string& client);
  std::string port() const { return client_ + ":input"; }
  // Ends the recorder the way it writes out what it has (SIGTERM).
  void Stop() { recorder_.Stop(); }
  // Ends it at once, as a synth that crashes.
  void Kill() { recorder_.Kill(); }
  // What it has got so far (all of it once stopped).
  std::vector<RecordedEvent> Events() const;

 private:
  TempFolder folder_;
  ChildProcess recorder_;
  std::string client_;
};

// What the sender wrote, as the recorder has it: the moment each event is due, and its bytes.
using SentEvent = RecordedEvent;

// A client that plays MIDI out of its port at set moments (tests/tools/midi_sender.cpp), from a
// script the test writes as it goes: "note 1 60 100", "wait 10", "clock 120 48", "sync"; the
// tool's head comment has every command.
class MidiSender {
 public:
  MidiSender() = default;
  ~MidiSender() { Stop(); }
  MidiSender(const MidiSender&) = delete;
  MidiSender& operator=(const MidiSender&) = delete;
  // Starts the sender as client `client` and waits for its output port.
  bool Start(const std::string& client);
  std::string port() const { return client_ + ":output"; }
  // Connects its output to port; false, with the sender's answer in *why, when it could not.
  bool Connect(const std::string& port, std::string* why);
  // Commands, a line each (the last line's end may be left out).
  void Send(const std::string& commands);
  // Waits until everything sent before has been played. False when that takes more than
  // timeout_s, or the sender ended (a command it could not read: Errors() says which).
  bool Sync(double timeout_s = 60);
  // What it has played so far, in order.
  std::vector<SentEvent> Sent() const;
  std::string Errors() const { return folder_.Read("sender.err"); }
  // Ends its script, so that it ends; what was not played by then is not.
  void Stop();

 private:
  // Its answers so far that begin with one of these words.
  std::vector<std::string> Answers(const std::vector<std::string>& words) const;
  // Waits for its answer number n (from 1) among those beginning with one of words.
  std::string NthAnswer(size_t n, const std::vector<std::string>& words, double timeout_s);

  TempFolder folder_;
  ChildProcess sender_;
  int script_fd_ = -1;  // its standard input
  std::string client_;
  size_t connects_ = 0, syncs_ = 0;
};

// The transport's timebase master, at a tempo of its own, told what to do a command at a time.
class TransportMaster {
 public:
  TransportMaster() = default;
  ~TransportMaster();
  TransportMaster(const TransportMaster&) = delete;
  TransportMaster& operator=(const TransportMaster&) = delete;
  // Starts the master as client `client`, the transport left as it is, and waits until it is the
  // timebase master.
  bool Start(const std::string& client, double bpm);
  // "start", "stop", "tempo 150", "locate 44100"; false when the master is no longer there to
  // take it.
  bool Send(const std::string& command);
  // "quit": the master lets go of the transport and ends, or is made to.
  void Quit();
  // What it said it could not do.
  std::string Complaints() const { return folder_.Read("master.err"); }

 private:
  TempFolder folder_;
  ChildProcess master_;
  int commands_fd_ = -1;  // the master's standard input
};

// The notes of the events, in seconds on the steady clock (channel and velocity as sent); a note
// on without its note off gets off_s = -1.
std::vector<MidiNote> RecordedNotes(const std::vector<RecordedEvent>& events);

// True when the names of the JACK ports there are include port.
bool JackPortExists(const std::string& port);

}  // namespace qel::test
