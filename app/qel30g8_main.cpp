// QEL30G8: chaotic maps drawn and played at once. The whole build, with the window, the video,
// live MIDI and OSC; the launcher starts it for every run it does not make itself.
#include "app/native_program.h"

int main(int argc, char** argv) { return qel::RunNativeProgram(argc, argv); }
