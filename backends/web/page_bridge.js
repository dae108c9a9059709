// The page's functions the web backend calls (declared in page_bridge.h). Each hands over to the
// page object, which the page gives the module as Module.page.
mergeInto(LibraryManager.library, {
  qel_page_now_ms: function () {
    return performance.now();
  },
  qel_page_sleep: function (ms) {
    Asyncify.handleSleep((wake) => Module.page.sleep(ms, wake));
  },
  qel_page_frame_due: function () {
    const due = Module.page.frameDue;
    Module.page.frameDue = false;
    return due ? 1 : 0;
  },
  qel_page_present: function (rgba, width, height, reads, rects, rectCount) {
    Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, reads,
                        HEAP32.subarray(rects >> 2, (rects >> 2) + rectCount * 4));
  },
  qel_page_next_key: function (key, keySize, code, codeSize) {
    const event = Module.page.keyboard.next();
    if (!event) return 0;
    stringToUTF8(event.key, key, keySize);
    stringToUTF8(event.code, code, codeSize);
    // The bits of qel_page_key_bits (page_bridge.h).
    return 1 | (event.ctrl ? 2 : 0) | (event.shift ? 4 : 0) | (event.alt ? 8 : 0) |
           (event.altGraph ? 16 : 0);
  },
  qel_page_take_click: function () {
    const clicked = Module.page.clicked;
    Module.page.clicked = false;
    return clicked ? 1 : 0;
  },
  qel_page_audio_running: function () {
    return Module.page.audio.running() ? 1 : 0;
  },
  qel_page_queue_sound: function (samples, count) {
    const at = Module.page.audio.queue(HEAP16.subarray(samples >> 1, (samples >> 1) + count));
    Module.page.midi.queued(at, Module.page.audio);
  },
  qel_page_midi_program: function (program) {
    Module.page.midi.program = program;
  },
  qel_page_note: function (key, sound_s) {
    Module.page.midi.note(key, sound_s, Module.page.audio);
  },
  qel_page_midi_in_listening: function () {
    return Module.page.midiIn.listening ? 1 : 0;
  },
  qel_page_stored_midi_map: function (text, size) {
    const kept = Module.page.midiIn.storedMap();
    if (kept === null) return -1;
    if (size > 0) stringToUTF8(kept, text, size);
    return lengthBytesUTF8(kept);
  },
  qel_page_keep_midi_map: function (text) {
    return Module.page.midiIn.keepMap(UTF8ToString(text)) ? 1 : 0;
  },
  qel_page_mute: function (muted) {
    Module.page.audio.mute(muted !== 0);
  },
  qel_page_sound_left_s: function () {
    return Module.page.audio.leftSeconds();
  },
  qel_page_offer_files__deps: ['$FS'],
  qel_page_offer_files: function () {
    Module.page.files.offer(FS);
  },
  qel_page_encode_png: function (rgba, width, height) {
    Module.page.png = Module.page.encodePng(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
    return Module.page.png ? Module.page.png.length : 0;
  },
  qel_page_take_png: function (out) {
    HEAPU8.set(Module.page.png, out);
    Module.page.png = null;
  },
  qel_page_title: function (title) {
    Module.page.title(UTF8ToString(title));
  },
  qel_page_share: function (journal) {
    Module.page.share(UTF8ToString(journal));
  },
  qel_page_ended: function (status, journal) {
    Module.page.end(status, UTF8ToString(journal));
  },
});
