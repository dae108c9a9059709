// What the plugin framework builds: an instrument with no audio in, stereo out, MIDI out, the
// host's transport, its state kept by the host, and a UI (OpenGL) that reaches the plugin itself.
#pragma once

#define DISTRHO_PLUGIN_BRAND "QEL30G8"
#define DISTRHO_PLUGIN_NAME "QEL30G8"
#define DISTRHO_PLUGIN_URI "urn:qel30g8:instrument"
#define DISTRHO_PLUGIN_CLAP_ID "org.qel30g8.instrument"

#define DISTRHO_PLUGIN_NUM_INPUTS 0
#define DISTRHO_PLUGIN_NUM_OUTPUTS 2
#define DISTRHO_PLUGIN_IS_SYNTH 1
#define DISTRHO_PLUGIN_IS_RT_SAFE 1
#ifndef QEL_PLUGIN_UI
#define QEL_PLUGIN_UI 0  // the build has no OpenGL
#endif
#define DISTRHO_PLUGIN_HAS_UI QEL_PLUGIN_UI
#define DISTRHO_PLUGIN_WANT_DIRECT_ACCESS 1
#define DISTRHO_UI_USER_RESIZABLE 1
#define DISTRHO_UI_DEFAULT_WIDTH 640
#define DISTRHO_UI_DEFAULT_HEIGHT 480
#define DISTRHO_PLUGIN_WANT_MIDI_OUTPUT 1
#define DISTRHO_PLUGIN_WANT_TIMEPOS 1
#define DISTRHO_PLUGIN_WANT_STATE 1
#define DISTRHO_PLUGIN_WANT_FULL_STATE 1

#define DISTRHO_PLUGIN_LV2_CATEGORY "lv2:InstrumentPlugin"
#define DISTRHO_PLUGIN_VST3_CATEGORIES "Instrument|Generator"
#define DISTRHO_PLUGIN_CLAP_FEATURES "instrument", "note-effect", "mono"
