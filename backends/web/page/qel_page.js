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

  // A key pressed by the page itself (its buttons stand for the capture keys).
  pushKey(key, code, modifiers = {}) {
    if (this.queue.length >= 32) return;  // a full buffer drops, as on a PC
    this.queue.push({ key, code, ctrl: false, shift: false, alt: false, altGraph: false,
                      ...modifiers });
  }

  next() {
    return this.queue.shift() || null;
  }

  // The browser keeps full screen, its developer tools and the system's own keys.
  static LeftToBrowser(event) {
    return event.key === 'F11' || event.metaKey || (event.ctrlKey && event.shiftKey);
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
  }

  leftSeconds() {
    return this.running() ? Math.max(0, this.end_s - this.context.currentTime) : 0;
  }
}

// Files the program finished writing become downloads, once each time they change.
class PageFiles {
  constructor(list, onListed) {
    this.list = list;
    this.onListed = onListed;
    this.offered = new Map();  // name -> size and time of the version offered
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
      this.download(name, fs.readFile(path));
    }
  }

  download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = name;
    link.click();
    if (!this.list.childElementCount) this.list.append('Saved: ');
    this.list.append(link);  // kept, for a browser that blocked the download
    this.onListed();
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

class QelPage {
  static kReplayStore = 'qel30g8 replay';
  static kReplayFile = 'replay.txt';

  constructor() {
    this.canvas = document.getElementById('screen');
    this.context2d = this.canvas.getContext('2d');
    this.status = document.getElementById('status');
    this.below = document.getElementById('below');
    const params = new URLSearchParams(location.search);
    this.keyboard = new PageKeyboard();
    this.waker = new PageWaker();
    this.audio = new PageAudio(params.has('tap'));
    this.files = new PageFiles(document.getElementById('saved'), () => this.fit());
    this.stats = { presents: 0, frames: 0, reads: 0 };
    this.ended = null;
    this.clicked = false;
    this.params = params;
    this.listen();
    this.fit();
    this.frameDue = true;
    const countFrame = () => {
      ++this.stats.frames;
      this.frameDue = true;
      requestAnimationFrame(countFrame);
    };
    requestAnimationFrame(countFrame);
  }

  // The program's command line: each URL parameter as an option (?clock=12:00:00.00&keys=F3).
  arguments() {
    const args = [];
    for (const [name, value] of this.params) {
      if (name === 'tap') continue;
      args.push('--' + name);
      if (value !== '') args.push(value);
    }
    return args;
  }

  listen() {
    window.addEventListener('resize', () => this.fit());
    window.addEventListener('keydown', (event) => {
      this.audio.start();
      if (PageKeyboard.LeftToBrowser(event)) return;
      event.preventDefault();
      this.keyboard.push(event);
    });
    // A click anywhere starts the sound; one on the screen also ends the title.
    document.addEventListener('pointerdown', () => this.audio.start());
    this.canvas.addEventListener('pointerdown', () => {
      this.clicked = true;
    });
    // The buttons are the capture keys: the program's machine keeps the files.
    for (const [id, key] of [['shot', 'F5'], ['journal', 'F7']])
      document.getElementById(id).addEventListener('click',
        () => this.keyboard.pushKey(key, key, { ctrl: true }));
    const replay = document.getElementById('replay-file');
    document.getElementById('replay').addEventListener('click', () => replay.click());
    replay.addEventListener('change', async () => {
      if (replay.files.length) QelPage.Replay(await replay.files[0].text());
    });
  }

  // The canvas at the largest whole multiple of its size that fits, so pixels stay sharp.
  fit() {
    const room_w = window.innerWidth;
    const room_h = window.innerHeight - this.below.offsetHeight;
    const w = this.canvas.width, h = 480;
    let scale = Math.floor(Math.min(room_w / w, room_h / h));
    if (scale < 1) scale = Math.min(room_w / w, room_h / h);
    this.canvas.style.width = Math.floor(w * scale) + 'px';
    this.canvas.style.height = Math.floor(this.canvas.height * scale) + 'px';
  }

  present(rgba, width, height, reads) {
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
      this.fit();
    }
    this.context2d.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    ++this.stats.presents;
    this.stats.reads = reads;
  }

  encodePng(rgba, width, height) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    const base64 = canvas.toDataURL('image/png').split(',')[1];
    return Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  }

  // Starts the page anew replaying a journal: the program reads it from its folder.
  static Replay(text) {
    sessionStorage.setItem(QelPage.kReplayStore, text);
    location.search = '?replay=' + QelPage.kReplayFile;
  }

  // Before the program starts: the journal of a replay into its folder.
  prepare(fs) {
    const text = sessionStorage.getItem(QelPage.kReplayStore);
    if (this.params.get('replay') === QelPage.kReplayFile && text !== null)
      fs.writeFile(QelPage.kReplayFile, text);
  }

  // What the screen shows as text, one line per row (for tests).
  textDump() {
    return Module.UTF8ToString(Module._qel_web_text_dump());
  }

  // The program's messages and the files it keeps, in the help line.
  message(text, level = 'warn') {
    console[level](text);
    this.status.textContent = text;
  }

  end(status) {
    this.ended = status;
    this.status.textContent = 'The program has ended; reload the page to start it again.';
  }
}

const qelPage = new QelPage();
var Module = {
  page: qelPage,
  arguments: qelPage.arguments(),
  print: (text) => console.log(text),
  printErr: (text) => qelPage.message(text),
  preRun: [() => qelPage.prepare(Module.FS)],
  onAbort: (what) => qelPage.message('The program stopped: ' + what, 'error'),
};
