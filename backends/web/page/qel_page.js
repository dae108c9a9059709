// The page around the program: the canvas, the keyboard, the sound and the downloads. The
// program's module finds this page as Module.page (see page_bridge.js).
'use strict';

// The page's key presses, as the browser reports them, for the program to translate.
class PageKeyboard {
  constructor() {
    this.queue = [];
  }

  push(event) {
    this.pushKey(event.key, event.code, { ctrl: event.ctrlKey, shift: event.shiftKey,
                                          alt: event.altKey,
                                          altGraph: event.getModifierState('AltGraph') });
  }

  // A key pressed by the page itself: a key of the pad, or a button standing for a capture key.
  pushKey(key, code, modifiers = {}) {
    if (this.queue.length >= 32) return;  // a full buffer drops, as on a PC
    this.queue.push({ key, code, ctrl: false, shift: false, alt: false, altGraph: false,
                      ...modifiers });
  }

  next() {
    return this.queue.shift() || null;
  }

  // The browser keeps full screen, its developer tools and the system's own keys, and Tab, which
  // moves between the page's controls (the program has no use for it).
  static LeftToBrowser(event) {
    return event.key === 'F11' || event.key === 'Tab' || event.metaKey ||
           (event.ctrlKey && event.shiftKey);
  }
}

// Sound through Web Audio: the program's samples, queued back to back. Browsers start audio only
// after a click or key, so until then the program runs silent.
class PageAudio {
  static kRate_hz = 44100;
  static kLead_s = 0.03;  // first sound of a run of notes: time to get it to the device

  constructor(withTap) {
    this.context = null;
    this.end_s = 0;
    this.withTap = withTap;
    this.tapped = [];  // with the capture tap: what the audio graph delivered, in blocks
    this.tapReady = false;
  }

  start() {
    // Without the user's gesture the browser would refuse, and say so on the console.
    if (navigator.userActivation && !navigator.userActivation.isActive) return;
    if (!this.context) {
      this.context = new AudioContext({ sampleRate: PageAudio.kRate_hz });
      this.output = this.context.createGain();
      this.output.gain.value = this.muted ? 0 : 1;
      this.output.connect(this.context.destination);
      if (this.withTap) this.connectTap();
    }
    if (this.context.state !== 'running') this.context.resume();
  }

  async connectTap() {
    await this.context.audioWorklet.addModule('audio_tap.js');
    const tap = new AudioWorkletNode(this.context, 'qel-tap');
    tap.port.onmessage = (e) => this.tapped.push(e.data);
    this.output.connect(tap);
    tap.connect(this.context.destination);
    this.tapReady = true;
  }

  mute(muted) {
    this.muted = muted;
    if (this.output) this.output.gain.value = muted ? 0 : 1;
  }

  running() {
    return !!this.context && this.context.state === 'running';
  }

  queue(samples) {
    const ctx = this.context;
    const buffer = ctx.createBuffer(1, samples.length, PageAudio.kRate_hz);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; ++i) data[i] = samples[i] / 32768;
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(this.output);
    // Right after the sound before it, unless that has run out.
    const at = this.end_s > ctx.currentTime ? this.end_s : ctx.currentTime + PageAudio.kLead_s;
    source.start(at);
    this.end_s = at + samples.length / PageAudio.kRate_hz;
    return at;
  }

  leftSeconds() {
    return this.running() ? Math.max(0, this.end_s - this.context.currentTime) : 0;
  }
}

// Live MIDI out through Web MIDI, where the browser offers it: a choice of output port on the
// status line, and every note sent as its sound is heard (the square lead, or the midi-program
// the page was given, as the window's live out).
// Where Web MIDI is not there or not allowed, the page says so and plays on.
class PageMidi {
  static kAllNotesOff = [0xB0, 123, 0];

  constructor(place, say) {
    this.say = say;
    this.program = 80;  // General MIDI's square lead, counted from 0 as sent; the program sets it
    this.access = null;
    this.output = null;
    this.programSent = false;
    this.pending = null;  // the note whose sound is queued next
    this.choice = document.createElement('select');
    this.choice.id = 'midi-out';
    this.choice.setAttribute('aria-label', 'MIDI out');
    // Out of the Tab order, which goes from the screen to the pad's keys.
    this.choice.tabIndex = -1;
    this.choice.append(new Option('MIDI out: off', ''));
    place.append(this.choice);
    if (!navigator.requestMIDIAccess) {
      this.choice.options[0].text = 'MIDI out: not offered by this browser';
      this.choice.disabled = true;
      return;
    }
    // Access is asked for when the user first opens the choice, not before.
    this.choice.addEventListener('focus', () => this.ask(), { once: true });
    this.choice.addEventListener('change', () => this.choose(this.choice.value));
    window.addEventListener('pagehide', () => this.choose(''));
  }

  async ask() {
    try {
      this.access = await navigator.requestMIDIAccess();
    } catch (e) {
      this.choice.options[0].text = 'MIDI out: not allowed';
      this.say(`MIDI out is not allowed here (${e.name}); the music plays on the page`);
      return;
    }
    const list = () => {
      for (const option of [...this.choice.options].slice(1))
        if (!this.access.outputs.has(option.value)) option.remove();
      for (const [id, port] of this.access.outputs)
        if (![...this.choice.options].some((o) => o.value === id))
          this.choice.append(new Option('MIDI out to ' + port.name, id));
      if (this.output && !this.access.outputs.has(this.output.id)) {
        this.say(`MIDI out to ${this.output.name} ended: the port went away`);
        this.output = null;
        this.choice.value = '';
      }
    };
    this.access.onstatechange = list;
    list();
    if (this.access.outputs.size === 0) this.say('MIDI out: the browser offers no output port');
  }

  // Every sounding note ends on the port left, as the choice changes.
  choose(id) {
    if (this.output) {
      if (this.output.clear) this.output.clear();
      this.output.send(PageMidi.kAllNotesOff);
    }
    this.output = id && this.access ? this.access.outputs.get(id) || null : null;
    this.programSent = false;
    if (this.output) this.say('MIDI out to ' + this.output.name);
  }

  note(key, sound_s, audio) {
    if (!this.output) return;
    this.pending = { key, sound_s };
    if (!audio.running()) this.send(performance.now());  // silent: heard at once, as it were
  }

  // The pending note's sound starts at at_s on the audio context's clock.
  queued(at_s, audio) {
    if (!this.output || !this.pending) return;
    const ts = audio.context.getOutputTimestamp();
    const ms = ts.performanceTime
      ? ts.performanceTime + (at_s - ts.contextTime) * 1000
      : performance.now() + (at_s - audio.context.currentTime) * 1000;
    this.send(ms);
  }

  send(at_ms) {
    const { key, sound_s } = this.pending;
    this.pending = null;
    if (!this.programSent) this.output.send([0xC0, this.program], at_ms);
    this.programSent = true;
    this.output.send([0x90, key, 100], at_ms);
    this.output.send([0x80, key, 0], at_ms + sound_s * 1000);
  }
}

// MIDI in through Web MIDI, where the browser offers it: access (without SysEx) is asked for
// only when the user turns MIDI in on (the MIDI in button, Ctrl+F12, or Learn), then every input
// port is listened to, and each one connected later. Each message, with the moment it came on the
// page's clock, goes to the program, which makes it a key through its MIDI map. The map MIDI
// learn makes is kept in the browser's storage for the next start.
class PageMidiIn {
  static kMaxBytes = 3;  // longer messages are SysEx, which the program never takes
  static kMapStore = 'qel30g8 midi map';

  constructor(button, say) {
    this.button = button;
    this.say = say;
    this.listening = false;
    this.access = null;
    this.asking = null;  // the request for access under way
    this.ports = new Map();  // id -> the input port listened to
    this.told = false;  // that the browser has no Web MIDI, or refused it
  }

  toggle() {
    if (this.listening) this.off();
    else this.on();
  }

  // Resolves once MIDI in listens, or the browser has said why it cannot.
  async on() {
    if (this.listening) return;
    if (!navigator.requestMIDIAccess) {
      this.tellOnce('MIDI in: this browser does not offer Web MIDI; the page plays on');
      return;
    }
    if (!this.access) {
      this.asking = this.asking || navigator.requestMIDIAccess({ sysex: false });
      try {
        this.access = await this.asking;
      } catch (e) {
        this.tellOnce(`MIDI in is not allowed here (${e.name}); the page plays on`);
        return;
      } finally {
        this.asking = null;
      }
      this.access.addEventListener('statechange', () => this.listen());
    }
    if (this.listening) return;  // two presses waited for the same answer
    this.listening = true;
    this.button.setAttribute('aria-pressed', 'true');
    this.listen();
    if (this.ports.size === 0)
      this.say('MIDI in: no input port yet; one connected later is heard');
  }

  tellOnce(text) {
    if (this.told) return;
    this.told = true;
    this.say(text);
  }

  off() {
    for (const port of this.ports.values()) port.onmidimessage = null;
    this.ports.clear();
    this.listening = false;
    this.button.setAttribute('aria-pressed', 'false');
    this.say('MIDI in off');
  }

  // Every input port there is, each once; those gone, said.
  listen() {
    if (!this.listening) return;
    for (const [id, port] of this.ports) {
      if (this.access.inputs.get(id) === port && port.state !== 'disconnected') continue;
      port.onmidimessage = null;
      this.ports.delete(id);
      this.say(`MIDI in from ${port.name} ended: the port went away`);
    }
    for (const [id, port] of this.access.inputs) {
      if (this.ports.has(id) || port.state === 'disconnected') continue;
      port.onmidimessage = (event) => this.arrived(event);  // which opens the port
      this.ports.set(id, port);
      this.say('MIDI in from ' + port.name);
    }
  }

  arrived(event) {
    const data = event.data;
    if (!this.listening || !data || data.length === 0 || data.length > PageMidiIn.kMaxBytes)
      return;
    const arrive = window.Module && Module._qel_web_midi_arrived;
    if (!arrive) return;  // the program is not there yet
    arrive(event.timeStamp, data[0], data[1] || 0, data[2] || 0, data.length);
  }

  // The map's text as MIDI learn kept it; null when none is kept (or storage is not allowed).
  storedMap() {
    try {
      return localStorage.getItem(PageMidiIn.kMapStore);
    } catch {
      return null;
    }
  }

  keepMap(text) {
    try {
      localStorage.setItem(PageMidiIn.kMapStore, text);
      return true;
    } catch (e) {
      this.say(`the MIDI map cannot be kept in this browser (${e.name}): it holds until the page ` +
               'is closed');
      return false;
    }
  }
}

// Files the program finished writing, once each time they change: downloads, and links in the
// Files panel, the newest first, for a browser that blocked a download. A replay's files are only
// listed, to save with a tap: a link opened replays its picture and music, and what the sender
// kept is the recipient's to ask for.
class PageFiles {
  constructor(panel, button) {
    this.panel = panel;
    this.list = panel.querySelector('.list');
    this.heading = document.getElementById('files-heading');
    this.button = button;
    this.count = document.createElement('span');
    this.count.className = 'count';
    button.append(this.count);
    this.saveAtOnce = true;
    this.offered = new Map();  // name -> size and time of the version offered
    document.getElementById('files-close').addEventListener('click', () => this.show(false));
    this.recount();
  }

  // For a replay: its files listed, none saved by itself.
  listOnly() {
    this.saveAtOnce = false;
    this.recount();
  }

  // The panel over the picture, the focus in it; closed, the focus back on the Files button.
  show(shown) {
    this.panel.hidden = !shown;
    if (shown) (this.list.querySelector('a') || document.getElementById('files-close')).focus();
    else this.button.focus();
  }

  offer(fs) {
    const folder = fs.cwd().replace(/\/$/, '');
    for (const name of fs.readdir(folder || '/')) {
      const path = folder + '/' + name;
      if (name === '.' || name === '..') continue;
      const stat = fs.stat(path);
      if (!fs.isFile(stat.mode)) continue;
      // Still being written: a recording is complete when it is closed.
      if (fs.streams.some((s) => s && s.path === path)) continue;
      const version = stat.size + '@' + stat.mtime.getTime();
      if (this.offered.get(name) === version) continue;
      this.offered.set(name, version);
      this.keep(name, fs.readFile(path), this.saveAtOnce);
    }
  }

  // Bytes of the page's own, asked for, under the first name STEM000ENDING, STEM001ENDING, ...
  // not offered.
  offerNumbered(stem, ending, bytes) {
    let n = 0;
    while (this.offered.has(stem + String(n).padStart(3, '0') + ending)) ++n;
    const name = stem + String(n).padStart(3, '0') + ending;
    this.offered.set(name, 'the page\'s own');
    this.keep(name, bytes, true);
  }

  keep(name, bytes, save) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = name;
    if (save) link.click();
    this.list.prepend(link);
    this.recount();
  }

  // The count on the button, and what the panel's list is.
  recount() {
    const count = this.list.children.length;
    this.count.textContent = String(count);
    this.button.setAttribute('aria-label', 'Files ' + count);
    const files = count === 1 ? '1 file' : `${count} files`;
    this.heading.textContent =
      count === 0 ? 'No files yet: recordings (W), screenshots (Shot) and journals (Journal) ' +
                    'come here, and as downloads.'
      : this.saveAtOnce ? `${files} saved, the newest first: tap one to save it again.`
      : `${files} the replay made, the newest first: tap one to save it.`;
  }
}

// Wakes the program after a pause in a task of its own, never from a timer's callback: browsers
// hold back timers set from within timers to 4 ms or more, which would spoil the pace.
class PageWaker {
  constructor() {
    this.waiting = [];
    this.channel = new MessageChannel();
    this.channel.port1.onmessage = () => this.waiting.shift()();
  }

  after(ms, wake) {
    const post = () => {
      this.waiting.push(wake);
      this.channel.port2.postMessage(null);
    };
    if (ms > 0) setTimeout(post, ms);
    else post();
  }
}

// The pad's keys (kPadKeys) are the program's, from qel_page_tables.js: what each shows, the key
// it presses as the browser reports a key (so a tap takes the keyboard's path, and the journal
// keeps it the same way), the key's name on the keyboard and what it does.

// The page's own buttons, first on the pad: the capture keys (pressed as the keyboard would),
// and what only the page does.
const kTools = [
  { id: 'keys', label: 'Keys', does: 'show or fold the key pad', act: (page) => page.foldPad(!page.folded) },
  { id: 'shot', label: 'Shot', key: 'F5', ctrl: true, kbd: 'Ctrl+F5', does: 'a screenshot' },
  { id: 'journal', label: 'Journal', key: 'F7', ctrl: true, kbd: 'Ctrl+F7',
    does: 'keep the session\u2019s journal' },
  { id: 'share', label: 'Share', key: 'Share', ctrl: true, does: 'the session so far as a link' },
  { id: 'replay', label: 'Re\u00adplay\u2026', does: 'replay a journal kept before',
    act: (page) => page.chooseReplay() },
  { id: 'tuning', label: 'Tuning\u2026',
    does: 'tune the notes to a Scala scale (.scl), with a keyboard map (.kbm) chosen with it',
    act: (page) => page.chooseTuning() },
  { id: 'files', label: 'Files', does: 'the files kept, to save',
    act: (page) => page.files.show(true) },
  { id: 'midi-in', label: 'MIDI in', kbd: 'Ctrl+F12',
    does: 'MIDI in on or off: controllers steer the program (the browser asks first)',
    act: (page) => page.toggleMidiIn() },
  { id: 'learn', label: 'Learn', kbd: 'Ctrl+Shift+F12',
    does: 'MIDI learn: the next key pressed and the next control moved are tied',
    act: (page) => page.learn() },
];

// Where the picture and the controls go: the picture at the largest 4:3 size that leaves the
// controls room beside it or below it, whichever gives the bigger picture.
class PageLayout {
  static kCell_px = 46;  // a button of 44 CSS px and the gap after it
  // A row this tall holds a label's line and the longest key name's three (Ctrl+ Shift+ F12);
  // in lower rows the key names go, and stay in each button's name and tooltip.
  static kHintedRow_px = 56;
  static kInfo_px = 48;  // the status line and the gap after it
  static kPadding_px = 8;
  static kMaxButton_px = 96;
  static kMinText_px = 12;  // smaller is not legible on a phone

  // The most columns of cells a room this wide takes, the rows they make, and whether those rows
  // fit below the status line in a room this tall.
  static Rows(cells, width, height) {
    const cols = PageLayout.Columns(width);
    const rows = Math.ceil(cells / Math.max(1, cols));
    return { cols, rows, fits: cols >= 1 && PageLayout.kInfo_px + PageLayout.kPadding_px +
                                            rows * PageLayout.kCell_px <= height };
  }

  static Columns(width) {
    return Math.floor((width - PageLayout.kPadding_px + 2) / PageLayout.kCell_px);
  }

  static Plan(width, height, cells) {
    let beside = null, below = null;
    for (let h = height; h > 0 && !beside; --h) {
      const w = Math.floor(h * 4 / 3);
      if (w > width) continue;
      const room = PageLayout.Rows(cells, width - w, height);
      if (room.fits) beside = { below: false, w, h, room_w: width - w, room_h: height, ...room };
    }
    for (let w = width; w > 0 && !below; --w) {
      const h = Math.floor(w * 3 / 4);
      if (h > height) continue;
      const room = PageLayout.Rows(cells, width, height - h);
      if (room.fits) below = { below: true, w, h, room_w: width, room_h: height - h, ...room };
    }
    // A window too small for both: the picture across, the controls below as far as they go.
    const plan = [beside, below].filter(Boolean).sort((a, b) => b.w - a.w)[0] ||
                 { below: true, w: width, h: Math.floor(width * 3 / 4), room_w: width,
                   room_h: height - Math.floor(width * 3 / 4),
                   cols: Math.max(1, PageLayout.Columns(width)) };
    // Buttons as big as the room allows, for thumbs: the fewest columns whose rows still fit,
    // but none wider than kMaxButton_px.
    const inner_w = plan.room_w - PageLayout.kPadding_px;
    const inner_h = plan.room_h - PageLayout.kPadding_px - PageLayout.kInfo_px;
    const fewest = Math.ceil(cells / Math.max(1, Math.floor(inner_h / PageLayout.kCell_px)));
    plan.cols = Math.min(plan.cols, Math.max(fewest, Math.ceil(inner_w / PageLayout.kMaxButton_px)));
    plan.rows = Math.ceil(cells / plan.cols);
    plan.row_px = Math.max(44, Math.min(PageLayout.kMaxButton_px,
                                        Math.floor(inner_h / plan.rows) - 2));
    return plan;
  }
}

// A session as a link: its journal compressed (deflate) and in base64url, in the fragment of the
// page's address, which browsers never send to the server.
class PageLink {
  static kPrefix = '#journal=';
  // Longer addresses are cut or refused by some browsers and by most places a link is sent.
  static kMax_chars = 65536;
  // As the program's journal reader: none of its sessions' journals is larger.
  static kMaxJournal_bytes = 16 << 20;
  static kPiece_bytes = 1024;

  static async Pack(text) {
    const packed = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(packed).arrayBuffer());
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The journal's bytes; null when they come to more than kMaxJournal_bytes, which inflating
  // stops at. It takes the packed bytes a kilobyte at a time (a kilobyte of deflate unpacks to
  // a megabyte at most) as it reads what they unpack to, so a small link that unpacks to
  // gigabytes holds the page's memory to the limit and a megabyte more. Throws for a link that is
  // not base64url or not deflate.
  static async Unpack(base64url) {
    const binary = atob(base64url.replace(/-/g, '+').replace(/_/g, '/'));
    const packed = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    let at = 0;
    const pieces = new ReadableStream({
      pull(controller) {
        if (at >= packed.length) controller.close();
        else controller.enqueue(packed.slice(at, at += PageLink.kPiece_bytes));
      },
    }, { highWaterMark: 0 });
    const reader = pieces.pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > PageLink.kMaxJournal_bytes) {
        await reader.cancel();
        return null;
      }
      chunks.push(value);
    }
    return new Uint8Array(await new Blob(chunks).arrayBuffer());
  }

  static async For(text) {
    return location.origin + location.pathname + PageLink.kPrefix + await PageLink.Pack(text);
  }
}

class QelPage {
  static kReplayStore = 'qel30g8 replay';
  static kReplayFolder = '/replay';
  static kTuningFolder = '/tuning';  // the files of the tuning chosen last
  static kMaxTuning_bytes = 1 << 20;  // the Scala readers' limit
  static kJournalHeader = 'qel30g8 session journal';
  // The options the page takes from its URL parameters; the others belong to the native program.
  static kOptions = new Set(['clock', 'date', 'keys', 'speed', 'max-seconds', 'screenshot',
                             'text-dump', 'music-log', 'midi', 'journal', 'midi-program',
                             'follow']);
  static kPageParameters = new Set(['tap', 'replay', 'webgl']);
  // Keyboard reads a second beyond which the page falls behind (it then runs as fast as it can,
  // on the run's own clock, so the drawing is the same, only slower): unpaced, a page does about
  // 20 million on a loaded desktop machine, a phone far fewer.
  static kTopSpeed = 10000000;

  constructor() {
    this.canvas = document.getElementById('screen');
    // The program's screen at its own size; the canvas shows it scaled.
    this.picture = document.createElement('canvas');
    this.picture.width = 640;
    this.picture.height = 480;
    this.picture2d = this.picture.getContext('2d');
    // In WebGL where a graphics processor draws it, otherwise in 2D at a whole multiple
    // (CanvasScale); ?webgl takes WebGL drawn without one too (for tests).
    this.scaler = SharpScaler.For(this.canvas, this.picture,
                                  { software: new URLSearchParams(location.search).has('webgl') });
    if (!this.scaler) this.screen2d = this.canvas.getContext('2d');
    this.state = document.getElementById('state');
    this.noteLine = document.getElementById('note');
    this.pad = document.getElementById('pad');
    const params = new URLSearchParams(location.search);
    this.keyboard = new PageKeyboard();
    this.waker = new PageWaker();
    this.audio = new PageAudio(params.has('tap'));
    this.midi = new PageMidi(document.getElementById('status-line'), (text) => this.note(text));
    this.stats = { presents: 0, frames: 0, reads: 0 };
    this.ended = null;
    this.running = false;  // the program has yielded to the page once: it is past its start
    this.clicked = false;
    this.folded = false;
    this.keyboardUsed = false;
    this.params = params;
    this.notes = [];
    this.said = '';  // the program's last message
    this.replay = null;  // { path, name, data } of a journal to replay, name the user's word
    this.buildPad();
    this.midiIn = new PageMidiIn(document.getElementById('midi-in'), (text) => this.note(text));
    this.files = new PageFiles(document.getElementById('files-panel'),
                               document.getElementById('files'));
    this.listen();
    this.fit();
    this.frameDue = true;
    const countFrame = () => {
      ++this.stats.frames;
      this.frameDue = true;
      requestAnimationFrame(countFrame);
    };
    requestAnimationFrame(countFrame);
    if ('serviceWorker' in navigator) {
      navigator.serviceWorker.register('qel30g8-sw.js').catch(
        (e) => console.info('the page cannot be kept for offline use: ' + e.message));
    }
  }

  // Finds what to replay, then loads the program.
  async start() {
    // Opened from disk, the browser would not let the page load the program.
    if (location.protocol === 'file:') {
      this.halt('This page must be served to run: start it with ./run --web in the program\'s ' +
                'folder and open the address that gives.');
      return;
    }
    await this.findReplay();
    if (this.replay) this.files.listOnly();
    window.Module = {
      page: this,
      arguments: this.arguments(),
      print: (text) => console.log(text),
      printErr: (text) => this.message(text),
      preRun: [() => this.prepare(Module.FS)],
      onAbort: (what) => this.message('The program stopped: ' + what, 'error'),
      // Called as main returns to the browser: at its first yield, or at its end before it (a bad
      // option, a journal it cannot replay), as the native program exits there.
      quit: (status, thrown) => {
        if (!this.running) this.end(status, '');
        throw thrown;
      },
    };
    // After the page's first paint, which the program's download would otherwise hold back on a
    // slow line (a page in the background, which paints nothing, waits a tenth of a second).
    await new Promise((painted) => {
      requestAnimationFrame(() => setTimeout(painted, 0));
      setTimeout(painted, 100);
    });
    const script = document.createElement('script');
    script.src = 'qel30g8.js';
    document.body.append(script);
  }

  // The program's command line: each URL parameter the page takes as an option
  // (?clock=12:00:00.00&keys=F3); the others are named in the status line.
  arguments() {
    const args = [], left = [];
    for (const [name, value] of this.params) {
      if (QelPage.kPageParameters.has(name)) continue;
      if (!QelPage.kOptions.has(name)) {
        left.push(name);
        continue;
      }
      if (name === 'speed' && Number(value) > QelPage.kTopSpeed) {
        this.note(`speed ${value} is more reads a second than the page keeps: it runs as fast ` +
                  'as it can, with the same drawing');
      }
      if (name === 'follow' && value === 'midi')
        this.note('following MIDI clock: MIDI in (Ctrl+F12) listens for it');
      // An empty value too, as '' on a command line: the program refuses it or takes it.
      args.push('--' + name, value);
    }
    if (left.length) this.note('not taken in the page: ' + left.join(', '));
    if (this.replay) args.push('--replay', this.replay.path);
    return args;
  }

  buildPad() {
    const button = (entry, kind) => {
      const b = document.createElement('button');
      b.type = 'button';
      b.className = kind;
      if (entry.id) b.id = entry.id;
      b.append(entry.label);
      const shown = [entry.label.replace(/\u00ad/g, '')];
      // The key as a keyboard names it ("F3", "M"), unless the table names it otherwise.
      const kbd = entry.kbd ||
                  (entry.key && (entry.key.length > 1 ? entry.key : entry.key.toUpperCase()));
      if (kbd && kbd !== entry.label) {
        const k = document.createElement('kbd');
        // Lines may break after each +, not inside a key's name.
        kbd.split(/(?<=\+)/).forEach((part, i) => {
          if (i) k.append(document.createElement('wbr'));
          k.append(part);
        });
        b.append(k);
        shown.push(kbd);
      }
      // Its name is what it shows ("Hopalong F3"), which a screen reader says and a voice command
      // names; what it does is its description, and its tooltip.
      b.setAttribute('aria-label', shown.join(' '));
      b.title = (shown.length > 1 ? kbd + ': ' : '') + entry.does;
      b.addEventListener('click', () => {
        if (entry.act) entry.act(this);
        else this.press(entry);
      });
      return b;
    };
    // A click leaves the focus where it was, so Space and Enter typed next are the program's keys,
    // not the button's again; Tab still brings the focus to the buttons.
    this.pad.addEventListener('mousedown', (event) => event.preventDefault());
    for (const tool of kTools) this.pad.append(button(tool, 'tool'));
    for (const key of kPadKeys) this.pad.append(button(key, 'key'));
    document.getElementById('midi-in').setAttribute('aria-pressed', 'false');
    this.keysButton = document.getElementById('keys');
    this.keysButton.setAttribute('aria-expanded', 'true');
    this.keysButton.setAttribute('aria-controls', 'pad');
  }

  // A key of the pad, as if typed.
  press(entry) {
    this.audio.start();
    if (this.ended === null) {
      this.keyboard.pushKey(entry.key, entry.code || entry.key, { ctrl: !!entry.ctrl });
    } else if (!this.journal && (entry.key === 'Share' || entry.key === 'F7')) {
      this.note('the program ended at its start: there is no session to keep');
    } else if (entry.key === 'Share') {
      this.share(this.journal);  // the program has ended: its whole session
    } else if (entry.key === 'F7') {
      this.files.offerNumbered('qel-session-', '.txt', this.journal);
    } else {
      this.note('the program has ended: Journal or Share keep its session, Start again runs it anew');
    }
  }

  toggleMidiIn() {
    if (this.replay) this.note('a replay takes its keys from its journal: MIDI in stays off');
    else this.midiIn.toggle();
  }

  // MIDI in first, then the program's key for learn (Alt+F12), which arms it once MIDI in listens
  // and otherwise says why not.
  async learn() {
    if (!this.replay) await this.midiIn.on();
    this.keyboard.pushKey('F12', 'F12', { alt: true });
  }

  foldPad(folded) {
    this.folded = folded;
    this.pad.classList.toggle('folded', folded);
    this.keysButton.setAttribute('aria-expanded', String(!folded));
    this.fit();
  }

  listen() {
    window.addEventListener('resize', () => this.fit());
    window.addEventListener('keydown', (event) => {
      this.audio.start();
      // With the Files panel open, keys are the panel's: Tab, Enter on a file, Esc to close it.
      if (!this.files.panel.hidden) {
        if (event.key === 'Escape') this.files.show(false);
        return;
      }
      if (PageKeyboard.LeftToBrowser(event)) return;
      // Enter and Space press the page's button that has the focus, not the program's key.
      if (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' '))
        return;
      event.preventDefault();
      // MIDI in and learn: the page's to ask the browser for, within the key's gesture. Learn is
      // Ctrl+Shift+F12, as in the window, or Alt+F12.
      const learnKey = event.key === 'F12' && (event.ctrlKey ? event.shiftKey : event.altKey);
      if (event.key === 'F12' && event.ctrlKey && !event.shiftKey && !event.altKey) {
        this.toggleMidiIn();
        return;
      }
      if (learnKey) {
        this.learn();
        return;
      }
      this.keyboard.push(event);
      if (!this.keyboardUsed) {
        this.keyboardUsed = true;  // the pad folds away once; the Keys button brings it back
        this.foldPad(true);
      }
    });
    // A click anywhere starts the sound; one on the screen also ends the title.
    document.addEventListener('pointerdown', () => this.audio.start());
    this.canvas.addEventListener('pointerdown', () => {
      this.clicked = true;
    });
    const chooser = document.getElementById('replay-file');
    this.chooser = chooser;
    chooser.addEventListener('change', async () => {
      const file = chooser.files[0];
      chooser.value = '';
      if (!file) return;
      if (file.size > PageLink.kMaxJournal_bytes) {
        this.note(`${file.name} is larger than ${PageLink.kMaxJournal_bytes >> 20} MiB, ` +
                  'more than any session\'s journal');
        return;
      }
      this.replayFile(file.name, await file.text());
    });
    this.tuningChooser = document.getElementById('tuning-file');
    this.tuningChooser.addEventListener('change', () => this.tuningFiles());
    document.getElementById('again').addEventListener('click', () => location.reload());
    window.addEventListener('hashchange', () => {
      if (location.hash.startsWith(PageLink.kPrefix)) location.reload();
    });
  }

  chooseReplay() {
    this.chooser.click();
  }

  chooseTuning() {
    this.tuningChooser.click();
  }

  // The scale chosen (and the keyboard map with it) go to the program, which reads them as
  // --tuning and --keyboard-map would and says what came of it.
  async tuningFiles() {
    const files = [...this.tuningChooser.files];
    this.tuningChooser.value = '';
    const scale = files.find((f) => /\.scl$/i.test(f.name));
    const map = files.find((f) => /\.kbm$/i.test(f.name));
    const chosen = window.Module && Module._qel_web_tuning_chosen;
    if (!chosen) {
      this.note('the program is not running: a tuning is chosen while it runs');
      return;
    }
    const fs = Module.FS;
    const folder = QelPage.kTuningFolder;
    if (!fs.analyzePath(folder).exists) fs.mkdir(folder);
    for (const name of fs.readdir(folder))
      if (name !== '.' && name !== '..') fs.unlink(`${folder}/${name}`);
    // Beyond the readers' limit by a byte, so the program refuses a larger file as too large.
    for (const file of [scale, map].filter(Boolean)) {
      const bytes = new Uint8Array(await file.slice(0, QelPage.kMaxTuning_bytes + 1).arrayBuffer());
      fs.writeFile(`${folder}/${file.name.replace(/\//g, '_')}`, bytes);
    }
    chosen();
  }

  // Starts the page anew replaying a journal the user chose; the program reads it from a folder
  // of its own, under its own name, so it is not offered back as a download.
  replayFile(name, text) {
    // Only whether it is a journal at all: which forms it can replay is the program's to say.
    if (!text.startsWith(QelPage.kJournalHeader)) {
      this.note(name + ' is not a session journal');
      return;
    }
    try {
      sessionStorage.setItem(QelPage.kReplayStore, JSON.stringify({ name, text }));
    } catch {
      this.note(name + ' is more than the browser keeps for a tab: replay it in the window');
      return;
    }
    location.href = location.pathname + '?replay=' + encodeURIComponent(name);
  }

  // What the page replays: a link's session, or a journal chosen with Replay.
  async findReplay() {
    if (location.hash.startsWith(PageLink.kPrefix)) {
      let data;
      try {
        data = await PageLink.Unpack(location.hash.slice(PageLink.kPrefix.length));
      } catch {
        this.note('this link is damaged: it holds no session to replay');
        return;
      }
      if (data) {
        this.replay = { path: QelPage.kReplayFolder + '/shared-link.txt', name: 'the shared link',
                        data };
      } else {
        this.note(`this link is too long: its session unpacks to more than ` +
                  `${PageLink.kMaxJournal_bytes >> 20} MiB, more than any session's journal`);
      }
      return;
    }
    const name = this.params.get('replay');
    if (name === null) return;
    const kept = JSON.parse(sessionStorage.getItem(QelPage.kReplayStore) || 'null');
    if (!kept || kept.name !== name) {
      this.note(name + ' is not at hand in this tab: choose it again with Replay');
      return;
    }
    this.replay = { path: QelPage.kReplayFolder + '/' + name.replace(/\//g, '_'), name,
                    data: kept.text };
  }

  // Before the program starts: the journal of a replay into its folder.
  prepare(fs) {
    if (!this.replay) return;
    fs.mkdir(QelPage.kReplayFolder);
    fs.writeFile(this.replay.path, this.replay.data);
  }

  // The picture at the largest 4:3 size beside or below the controls. In WebGL the canvas has
  // the device pixels it is shown at and the scaler fills them; in 2D it holds the picture at the
  // next whole multiple of its size in device pixels, pixel for pixel, and the browser scales that
  // smoothly down. Either way sharp at any size, and every row keeps its thickness.
  fit() {
    const cells = kTools.length + (this.folded ? 0 : kPadKeys.length);
    const plan = PageLayout.Plan(window.innerWidth, window.innerHeight, cells);
    document.getElementById('app').classList.toggle('below', plan.below);
    const view = document.getElementById('view');
    view.style.width = plan.w + 'px';
    view.style.height = plan.h + 'px';
    this.pad.style.gridTemplateColumns = `repeat(${plan.cols}, minmax(44px, 1fr))`;
    this.pad.classList.toggle('hinted', plan.row_px >= PageLayout.kHintedRow_px);
    this.pad.style.gridAutoRows = plan.row_px + 'px';
    const button_w = (plan.room_w - PageLayout.kPadding_px) / plan.cols;
    this.pad.style.fontSize =
      Math.max(PageLayout.kMinText_px, Math.min(20, Math.floor(button_w / 6))) + 'px';
    this.canvas.style.width = plan.w + 'px';
    this.canvas.style.height = plan.h + 'px';
    const dpr = window.devicePixelRatio || 1;
    const device_w = Math.round(plan.w * dpr);
    if (this.scaler) {
      this.canvas.style.imageRendering = 'pixelated';  // pixel for pixel: nothing left to scale
      if (this.canvas.width !== device_w) {
        this.canvas.width = device_w;
        this.canvas.height = Math.round(plan.h * dpr);
        this.paint();
      }
    } else {
      const { scale, pixelated } = QelPage.CanvasScale(device_w, this.picture.width);
      this.canvas.style.imageRendering = pixelated ? 'pixelated' : 'auto';
      if (this.canvas.width !== this.picture.width * scale) {
        this.canvas.width = this.picture.width * scale;
        this.canvas.height = this.picture.height * scale;
        this.paint();
      }
    }
    plan.for = { w: window.innerWidth, h: window.innerHeight };  // the size it was made for
    this.plan = plan;
    document.getElementById('app').classList.add('laid-out');
  }

  // Without WebGL, the canvas's multiple of the picture for a width in device pixels. At a whole
  // multiple the browser scales the picture itself, pixel for pixel. Otherwise the next whole
  // multiple, which the browser scales smoothly down; but a canvas beyond kMaxScale times costs
  // the page more than its pace can spare in a browser drawing without a graphics processor, so
  // from there it is kMaxScale, scaled smoothly up the little that remains.
  static kMaxScale = 4;
  static CanvasScale(device_w, picture_w) {
    const next = Math.max(1, Math.ceil(device_w / picture_w - 1e-9));
    if (device_w === next * picture_w) return { scale: 1, pixelated: true };
    return { scale: Math.min(next, QelPage.kMaxScale), pixelated: false };
  }

  paint() {
    if (this.scaler) {
      this.scaler.draw();
      return;
    }
    this.screen2d.imageSmoothingEnabled = false;
    this.screen2d.drawImage(this.picture, 0, 0, this.canvas.width, this.canvas.height);
  }

  // The screen's changed rectangles (x, y, width, height, one after the other) onto the picture,
  // and each scaled onto the canvas: the whole canvas would cost too much at large sizes.
  present(rgba, width, height, reads, rects) {
    ++this.stats.presents;
    this.stats.reads = reads;
    if (!rects.length) return;
    if (this.picture.width !== width || this.picture.height !== height) {
      this.picture.width = width;
      this.picture.height = height;
      this.canvas.width = 0;  // fit anew
      this.fit();
    }
    // The picture at once (a browser takes in the whole image for each part put).
    this.picture2d.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    if (this.scaler) {
      // The rows that changed, then the whole canvas in one pass.
      let top = height, bottom = 0;
      for (let i = 0; i < rects.length; i += 4) {
        top = Math.min(top, rects[i + 1]);
        bottom = Math.max(bottom, rects[i + 1] + rects[i + 3]);
      }
      this.scaler.upload(rgba, width, height, top, bottom - top);
      this.scaler.draw();
      return;
    }
    const scale = this.canvas.width / width;
    this.screen2d.imageSmoothingEnabled = false;
    for (let i = 0; i < rects.length; i += 4) {
      const [x, y, w, h] = rects.subarray(i, i + 4);
      this.screen2d.drawImage(this.picture, x, y, w, h, x * scale, y * scale, w * scale, h * scale);
    }
  }

  encodePng(rgba, width, height) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    const base64 = canvas.toDataURL('image/png').split(',')[1];
    return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  }

  // What the screen shows as text, one line per row (for tests).
  textDump() {
    return Module.UTF8ToString(Module._qel_web_text_dump());
  }

  // The run's title, on the tab and in the status line ("Mira - paused - recording").
  title(text) {
    document.title = text;
    this.state.textContent = text.replace(/^The Zelvarine( - )?/, '');
  }

  // A word for the user beside the state: the program's messages and the page's own.
  // The newest first, where a status line cut short still shows it.
  note(text) {
    this.notes = [text, ...this.notes.slice(0, 2)];
    this.noteLine.textContent = this.notes.join(' \u00b7 ');
  }

  // The program's own, with a replay's journal by the user's name for it, not the path the page
  // gave the program.
  message(text, level = 'warn') {
    if (this.replay) text = text.replaceAll(this.replay.path, this.replay.name);
    console[level](text);
    this.said = text;
    this.note(text);
  }

  // The session so far as a link in the address bar, copied.
  async share(journal) {
    const link = await PageLink.For(journal);
    if (link.length > PageLink.kMax_chars) {
      this.note(`this session is too long for a link (${link.length} characters, at most ` +
                `${PageLink.kMax_chars}): keep its journal with Journal and replay that instead`);
      return;
    }
    history.replaceState(null, '', link);
    this.shared = link;
    try {
      await navigator.clipboard.writeText(link);
      this.note('link copied: it replays this session');
    } catch {
      this.note('the address of this page now replays this session: copy it to share');
    }
  }

  // The program has ended with this exit status and the session's journal; an empty one when it
  // ended at its start, where it has said why.
  end(status, journal) {
    this.ended = status;
    this.journal = journal;
    document.title = 'The Zelvarine - ended';
    this.state.textContent = 'The program has ended.';
    if (status !== 0) {
      this.halt('The program has ended: ' + (this.said || `exit status ${status}`), false);
      return;
    }
    const made = this.files.saveAtOnce ? 0 : this.files.list.children.length;
    this.halt('The program has ended.' + (made === 0 ? '' : ` The replay made ` +
              `${made === 1 ? 'a file' : made + ' files'}: Files lists them, to save.`), true);
  }

  // The picture covered with these words, and Start again where that would run it anew.
  halt(text, again) {
    document.getElementById('ended-text').textContent = text;
    const button = document.getElementById('again');
    button.hidden = !again;
    document.getElementById('ended').hidden = false;
    if (again) button.focus();
  }

  // The program yields to the browser for about ms milliseconds.
  sleep(ms, wake) {
    this.running = true;
    this.waker.after(ms, wake);
  }
}

const qelPage = new QelPage();
qelPage.start();
