#include "backends/common/quit_signals.h"

#include <signal.h>

#include <array>

namespace qel::io {
namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t g_quit_signal = 0;
bool g_display_hung_up = false;

extern "C" void OnQuitSignal(int signal_number) {
  // The signal stays blocked while its handler runs, so the raised one strikes, by default action,
  // once this returns.
  if (g_quit_signal) {
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
    return;
  }
  g_quit_signal = signal_number;
}

}  // namespace

void InstallQuitSignals() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : kQuitSignals) sigaction(signal_number, &action, nullptr);
    // A peer that closed its end (the X server gone, a sound server or a reader of standard
    // output) makes the write fail, which is handled where it is made, not end the program with
    // its outputs unwritten.
    ::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)installed;
}

void NoteDisplayHangUp() { g_display_hung_up = true; }

int QuitSignalNumber() {
  if (g_quit_signal) return g_quit_signal;
  return g_display_hung_up ? SIGHUP : 0;
}

}  // namespace qel::io
