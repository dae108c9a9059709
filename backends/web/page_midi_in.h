// MIDI in on the page: the messages Web MIDI brings (qel_page.js listens on every input port once
// the user asks), pushed here by the page's script with the moment each came. The page's
// MidiInput takes them at the keyboard reads, as the native program takes a port's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "backends/common/live_in.h"
#include "backends/common/midi_input.h"
#include "session/command_line.h"

namespace qel::io {

class PageMidiIn final : public LiveIn {
 public:
  // The page has one: the script's messages go to the latest made.
  PageMidiIn();
  ~PageMidiIn() override;
  PageMidiIn(const PageMidiIn&) = delete;
  PageMidiIn& operator=(const PageMidiIn&) = delete;

  // The page's script opens and closes it (MIDI in, Ctrl+F12): a browser lets only a key or a tap
  // ask for MIDI access.
  bool Open(std::string* error) override;
  void Close() override {}
  bool is_open() const override;
  std::string port_name() const override { return "the browser's MIDI inputs"; }
  // The page says itself which ports came and went.
  std::string TakeLostMessage() override { return {}; }

  // A message that came at at_ms on the page's clock (qel_page_now_ms).
  void Arrive(double at_ms, const std::array<uint8_t, 3>& bytes, uint8_t size);
};

// MIDI in for a run in the page: its port, the bindings MIDI learn kept in the browser (refusals
// said on standard error, which the page shows) or else the defaults, MIDI clock followed when
// the options say so.
std::shared_ptr<MidiInput> MakePageMidiInput(const Options& options);

}  // namespace qel::io
