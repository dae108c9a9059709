// What the page's tests share: a local server for the built page, Debian's Chromium driven over
// the DevTools protocol, the page's canvas and text, and headless runs of the native program to
// compare with.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

export const kWebDir = process.env.QEL_WEB_DIR;
export const kNativeDir = process.env.QEL_NATIVE_DIR;  // holds qel30g8 and QELTITLE.EXE
const kChromium = process.env.QEL_CHROMIUM || '/usr/bin/chromium';
if (!kWebDir || !kNativeDir) throw new Error('QEL_WEB_DIR and QEL_NATIVE_DIR must be set');

export const kPalette = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0],
  [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85],
  [255, 85, 255], [255, 255, 85], [255, 255, 255],
];

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.png': 'image/png', '.webmanifest': 'application/manifest+json' };

// Serves the folder on 127.0.0.1 at a free port.
export async function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = path.join(folder, name || 'index.html');
    if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    // Gone at once: kept-alive connections too.
    close: () => {
      server.close();
      server.closeAllConnections();
    },
  };
}

export function temporaryFolder(stem) {
  return fs.mkdtempSync(path.join(os.tmpdir(), stem + '-'));
}

// A fresh headless Chromium with nothing of its own going on the network.
export async function launch(extraArgs = []) {
  const args = ['--no-first-run', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--disable-gpu', ...extraArgs];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = temporaryFolder('qel-chromium');
  const browser = await puppeteer.launch({ executablePath: kChromium, headless: true,
                                           userDataDir: profile, args });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// For a test file: the built page served and a Chromium, from before its first test to after its
// last.
export function withChromium(extraArgs = []) {
  const env = {};
  before(async () => {
    env.server = await serve(kWebDir);
    env.chromium = await launch(extraArgs);
    env.browser = env.chromium.browser;
  });
  after(async () => {
    await env.chromium.close();
    env.server.close();
  });
  return env;
}

// Opens the page with these URL parameters in the file's Chromium and waits until the program
// draws (or has ended at its start). Console errors and uncaught exceptions are kept in
// page.problems.
// viewport: a puppeteer viewport (a phone's: { width: 390, height: 844, deviceScaleFactor: 3,
// isMobile: true, hasTouch: true }); address: the page's address instead of the server's with
// the parameters; beforeLoad: a function run in the page before its own scripts.
export async function openPage({ browser, server }, params = {},
                               { viewport = { width: 1300, height: 1050 }, address,
                                 beforeLoad } = {}) {
  const page = await browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.setViewport(viewport);
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
  page.on('pageerror', (e) => page.problems.push(String(e)));
  await page.goto(address || server.url + '?' + new URLSearchParams(params));
  await page.waitForFunction(() => typeof qelPage !== 'undefined' &&
                                   (qelPage.stats.presents > 0 || qelPage.ended !== null),
                             { timeout: 30000 });
  return page;
}

export async function waitForText(page, text, timeout = 30000) {
  await page.waitForFunction((t) => qelPage.textDump().includes(t), { timeout }, text);
}

export async function waitForEnd(page, timeout = 60000) {
  await page.waitForFunction(() => qelPage.ended !== null, { timeout });
}

// The status line's text, once it includes this text.
export async function waitForStatus(page, text, timeout = 30000) {
  await page.waitForFunction((t) => document.getElementById('status').textContent.includes(t),
                             { timeout }, text);
  return page.evaluate(() => document.getElementById('status').textContent);
}

// The count of pixels that differ between two screens of the same size.
export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let differing = 0;
  for (let i = 0; i < a.pixels.length; ++i) differing += a.pixels[i] !== b.pixels[i];
  return differing;
}

// Pixels as colour indexes (-1 for a colour not in the palette), with their size.
function asIndexes({ width, height, rgba }) {
  const index = new Map(kPalette.map(([r, g, b], i) => [(r << 16) | (g << 8) | b, i]));
  const pixels = new Int8Array(width * height);
  for (let i = 0; i < pixels.length; ++i) {
    const key = (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
    pixels[i] = index.has(key) ? index.get(key) : -1;
  }
  return { width, height, pixels, at: (x, y) => pixels[y * width + x] };
}

// The program's screen as the page shows it, before it is scaled to the page.
export async function canvasPixels(page) {
  return asIndexes(await page.evaluate(() => {
    const c = qelPage.picture;
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return { width: c.width, height: c.height, rgba: Array.from(data) };
  }));
}

// A PNG file's pixels, decoded by the browser.
export async function pngPixels(page, bytes) {
  return asIndexes(await page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    c.getContext('2d').drawImage(image, 0, 0);
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return { width: c.width, height: c.height, rgba: Array.from(data) };
  }, Buffer.from(bytes).toString('base64')));
}

// Runs the native program headless in a fresh folder with the options the page gets as URL
// parameters, and more; returns the folder, the exit status and standard error.
export function runHeadless(options) {
  const args = Object.entries(options).flatMap(([name, value]) => ['--' + name, value]);
  const folder = temporaryFolder('qel-headless');
  fs.copyFileSync(path.join(kNativeDir, 'QELTITLE.EXE'), path.join(folder, 'QELTITLE.EXE'));
  fs.chmodSync(path.join(folder, 'QELTITLE.EXE'), 0o755);
  const run = spawnSync(path.join(kNativeDir, 'qel30g8'), ['--headless', ...args],
                        { cwd: folder, encoding: 'utf8' });
  return { folder, status: run.status, stderr: run.stderr };
}

// The notes (the K of each "n=K") a headless run with these options logs, in order; its exit
// status and standard error beside them.
export function headlessNotes(options) {
  const headless = runHeadless({ ...options, 'music-log': 'music.log' });
  const log = headless.status === 0
    ? fs.readFileSync(path.join(headless.folder, 'music.log'), 'utf8') : '';
  fs.rmSync(headless.folder, { recursive: true, force: true });
  const notes = log.split('\n').map((line) => / n=(\d+)$/.exec(line)).filter(Boolean)
    .map((m) => Number(m[1]));
  return { status: headless.status, stderr: headless.stderr, notes };
}

// Downloads of the page (or of the whole browser, to catch those of a page not opened yet) land
// in a folder of their own; arrived(name) waits until one has arrived.
export async function catchDownloads(pageOrBrowser) {
  const folder = temporaryFolder('qel-downloads');
  const browser = typeof pageOrBrowser.browser === 'function' ? pageOrBrowser.browser()
                                                             : pageOrBrowser;
  const cdp = await browser.target().createCDPSession();
  const done = new Map();
  const guids = new Map();
  cdp.on('Browser.downloadWillBegin', (e) => guids.set(e.guid, e.suggestedFilename));
  cdp.on('Browser.downloadProgress', (e) => {
    if (e.state === 'completed') done.set(guids.get(e.guid), true);
  });
  await cdp.send('Browser.setDownloadBehavior',
                 { behavior: 'allow', downloadPath: folder, eventsEnabled: true });
  return {
    folder,
    // The names of the downloads begun so far.
    names: () => [...guids.values()],
    async arrived(name, timeout_ms = 30000) {
      const until = Date.now() + timeout_ms;
      while (!done.get(name)) {
        if (Date.now() > until) throw new Error('no download of ' + name);
        await new Promise((r) => setTimeout(r, 50));
      }
      return fs.readFileSync(path.join(folder, name));
    },
  };
}

// A session of the native program's that keeps files: a recording (W ... W, TXT2MIDI.000 and
// its .mid) and two screenshots (shot lines put into its journal, as Ctrl+F5 in the window would
// have kept them). Its journal's path and text, in a folder of its own.
export function sessionWithFiles() {
  const run = runHeadless({ clock: '12:00:00.00', date: '12-24-2026', 'max-seconds': '2',
                            keys: 'wait:300 F3 wait:300 M W wait:800 W wait:300',
                            journal: 'session.txt' });
  if (run.status !== 0) throw new Error(run.stderr);
  const journal = path.join(run.folder, 'session.txt');
  const lines = fs.readFileSync(journal, 'utf8').split('\n');
  // Just before the key that starts the music and the one that ends the recording.
  const keys = [lines.findIndex((l) => /^key \d+ M$/.test(l)),
                lines.findLastIndex((l) => /^key \d+ W$/.test(l))];
  for (const i of keys.reverse()) lines.splice(i, 0, `shot ${lines[i].split(' ')[1] - 1} 0`);
  const text = lines.join('\n');
  fs.writeFileSync(journal, text);
  return { folder: run.folder, journal, text };
}

// The address of the page served at url that replays this journal, as Share makes it.
export function linkTo(url, text) {
  return url + '#journal=' + zlib.deflateRawSync(text).toString('base64url');
}

// The pad's button that shows this key as the keyboard names it ("F3", "M", "Space", "1").
export async function padButton(page, key) {
  const button = await page.evaluateHandle((k) => [...document.querySelectorAll('#pad button')]
    .find((b) => (b.querySelector('kbd') || b).textContent === k) || null, key);
  return button.asElement();
}

// Notes in 16-bit or float samples: stretches of sound between silences, each with its start
// (in samples) and its pitch (from the zero crossings, which a band-limited square wave keeps
// sharp).
export function notesIn(samples, threshold) {
  const kSilence = 100;  // samples under the threshold that end a note (2.3 ms)
  const notes = [];
  let start = -1, quiet = 0;
  for (let i = 0; i <= samples.length; ++i) {
    const loud = i < samples.length && Math.abs(samples[i]) > threshold;
    if (loud) {
      if (start < 0) start = i;
      quiet = 0;
    } else if (start >= 0 && (++quiet >= kSilence || i === samples.length)) {
      const end = i - quiet + 1;
      notes.push({ start, freq_hz: pitch(samples, start, end) });
      start = -1;
    }
  }
  return notes;
}

function pitch(samples, from, to) {
  const crossings = [];
  for (let i = from + 1; i < to; ++i) {
    const a = samples[i - 1], b = samples[i];
    if ((a < 0) !== (b < 0) && a !== b) crossings.push(i - 1 + a / (a - b));
  }
  if (crossings.length < 3) return 0;
  return ((crossings.length - 1) / 2) * 44100 / (crossings[crossings.length - 1] - crossings[0]);
}

// The frequency of a note number of the music strings, written out here rather than taken from
// the program, so that a wrong table shows.
export function noteFrequency(note) {
  const kTopOctave = [4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902];
  return kTopOctave[(note - 1) % 12] / 2 ** (6 - Math.floor((note - 1) / 12));
}
