// The page's side of the web backend: functions of the page's script (page_bridge.js), which the
// backend calls. Pixels, samples and texts pass as pointers into the module's memory.
#pragma once

#include <cstdint>

extern "C" {

// Milliseconds on the page's monotonic clock.
double qel_page_now_ms();
// Lets the browser run for about ms milliseconds (0: only what is waiting), the program's state
// kept by Asyncify.
void qel_page_sleep(double ms);
// Whether the browser has begun a new frame since the last call: the moment to present.
int qel_page_frame_due();
// Shows width x height RGBA pixels on the canvas, of which only the rectangles changed (x, y,
// width, height, rect_count times); reads is the count of keyboard reads so far.
void qel_page_present(const uint8_t* rgba, int width, int height, double reads,
                      const int32_t* rects, int rect_count);
// The next key press in the page: the browser's key and code texts (UTF-8, cut to their sizes)
// and the modifiers as the bits of qel_page_key_bits; 0 when none waits.
int qel_page_next_key(char* key, int key_size, char* code, int code_size);
enum qel_page_key_bits {
  kPageKeyPressed = 1,
  kPageCtrl = 2,
  kPageShift = 4,
  kPageAlt = 8,
  kPageAltGraph = 16
};
// Whether the canvas was clicked since the last call.
int qel_page_take_click();
// Whether the page's audio plays (browsers allow sound only after a click or key).
int qel_page_audio_running();
// Queues samples (16-bit mono at the synthesizer's rate) right after those queued before.
void qel_page_queue_sound(const int16_t* samples, int count);
// The sound queued next is MIDI note key for sound_s seconds: Web MIDI out sends it as it is
// heard, when a port is chosen.
void qel_page_note(int key, double sound_s);
// The General MIDI program (counted from 0, as sent) Web MIDI out chooses before its first note.
void qel_page_midi_program(int program);
// Whether the page listens to Web MIDI in (its messages come through qel_web_midi_arrived,
// page_midi_in.cpp).
int qel_page_midi_in_listening();
// The MIDI map MIDI learn kept in the browser: its size in bytes, -1 when none is kept; the text
// copied into text, cut to size bytes with its closing 0.
int qel_page_stored_midi_map(char* text, int size);
// Keeps the MIDI map's text in the browser for the next start; 0 when the browser refuses.
int qel_page_keep_midi_map(const char* text);
// Silences the page's sound, or lets it be heard again; the music keeps its pace either way.
void qel_page_mute(int muted);
// Seconds of queued sound not yet played.
double qel_page_sound_left_s();
// Offers the files the program finished writing as downloads.
void qel_page_offer_files();
// Encodes the pixels as PNG with the browser's encoder; returns the size in bytes (0 when it
// cannot), the bytes then taken with qel_page_take_png.
int qel_page_encode_png(const uint8_t* rgba, int width, int height);
void qel_page_take_png(uint8_t* out);
// The run's title, for the tab and the status line: "The Zelvarine - Mira - paused - recording",
// "The Zelvarine - saved TXT2MIDI.000 and TXT2MIDI.000.mid". Called when it changes.
void qel_page_title(const char* title);
// The journal of the session so far, as its text, to share as a link.
void qel_page_share(const char* journal);
// The program has ended with this exit status; journal: the whole session's, as its text.
void qel_page_ended(int status, const char* journal);
}
