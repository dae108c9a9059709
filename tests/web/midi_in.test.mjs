// Web MIDI in in the page: a controller's messages (from an input port of the test's own, put in
// the browser's place) become keys of the session through the default map, MIDI learn keeps what
// it ties in the browser for the next start, and MIDI clock sets the tempo and the transport.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openPage, waitForEnd, waitForStatus, waitForText, withChromium } from './support.mjs';

const chromium = withChromium();
const kRun = { clock: '12:00:00.00', date: '12-24-2026' };
const kMapStore = 'qel30g8 midi map';

// A Web MIDI of one input port, "Test Keys"; fireMidi(messages, times) sends it messages (each a
// list of bytes) as having come at those times on the page's clock (now by default).
function fakeWebMidiIn() {
  const input = { id: 'keys-1', name: 'Test Keys', state: 'connected', onmidimessage: null };
  const access = new EventTarget();
  access.inputs = new Map([[input.id, input]]);
  access.outputs = new Map();
  window.testAsked = [];
  navigator.requestMIDIAccess = async (options) => {
    window.testAsked.push(options);
    return access;
  };
  window.fireMidi = (messages, times = []) => messages.forEach((data, i) => {
    if (input.onmidimessage)
      input.onmidimessage({ data: Uint8Array.from(data), timeStamp: times[i] ?? performance.now() });
  });
}

// The page past its title, its first drawing shown.
async function openPast(params) {
  const page = await openPage(chromium, { ...kRun, ...params }, { beforeLoad: fakeWebMidiIn });
  await page.click('#screen');
  await waitForText(page, 'Mira');
  return page;
}

// Ends the run (Q, then a key; in a pause, a key before them) and gives its whole journal.
async function endedJournal(page, { paused = false } = {}) {
  for (let i = paused ? 0 : 1; i < 3; ++i) await page.keyboard.press('q');
  await waitForEnd(page);
  assert.equal(await page.evaluate(() => qelPage.ended), 0);
  return page.evaluate(() => qelPage.journal);
}

// Until the program has read on past the keys MIDI in holds (it takes one a read).
async function readsPass(page) {
  const reads = await page.evaluate(() => qelPage.stats.reads);
  await page.waitForFunction((r) => qelPage.stats.reads > r + 1000, {}, reads);
}

function fire(page, messages, times) {
  return page.evaluate((m, t) => window.fireMidi(m, t), messages, times);
}

test('asked for only when MIDI in is pressed, a program change and the modulation wheel are ' +
     'keys of the session', async () => {
  const page = await openPast();
  assert.deepEqual(await page.evaluate(() => window.testAsked), [], 'not asked before the press');
  await page.click('#midi-in');
  await waitForStatus(page, 'MIDI in from Test Keys');
  await waitForStatus(page, 'Mira - MIDI in');  // the state, beside the generator
  assert.deepEqual(await page.evaluate(() => window.testAsked), [{ sysex: false }]);
  assert.equal(await page.$eval('#midi-in', (b) => b.getAttribute('aria-pressed')), 'true');

  await fire(page, [[0xC0, 2]]);  // program change 2: the third generator
  await waitForText(page, 'Hopalong');
  // A SysEx message is dropped; the wheel's sweep from 0 to 64 is a step up each 8.
  await fire(page, [[0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7],
                    ...[0, 8, 16, 24, 32, 40, 48, 56, 64].map((v) => [0xB0, 1, v])]);
  await readsPass(page);
  const journal = await endedJournal(page);
  assert.match(journal, /\nkey \d+ F3\n/);
  assert.equal(journal.match(/^key \d+ Right$/gm)?.length, 8, journal);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('MIDI learn ties the next key and the next control, keeps the map in the browser, and the ' +
     'next start goes by it, saying each line it refuses', async () => {
  const page = await openPast();
  await page.click('#learn');  // MIDI in first
  await waitForStatus(page, 'MIDI in from Test Keys');
  await waitForStatus(page, 'MIDI learn: press a key and move a control');
  await page.keyboard.press('F5');  // the binding's, not the program's
  await waitForStatus(page, 'MIDI learn: now move a control');
  await fire(page, [[0xB0, 20, 100]]);
  await waitForStatus(page, 'MIDI learn: cc 1 20 generator 5, saved in the browser');
  const kept = await page.evaluate((k) => localStorage.getItem(k), kMapStore);
  assert.match(kept, /^# The Zelvarine's MIDI map/);
  assert.match(kept, /\ncc 1 20 generator 5\n/);
  assert.doesNotMatch(await page.evaluate(() => qelPage.textDump()), /Chebyshchev/);
  await fire(page, [[0xB0, 20, 0], [0xB0, 20, 127]]);
  await waitForText(page, 'Chebyshchev');

  // Alt+F12 arms it too, and again turns it off: the key typed next is the program's.
  await page.keyboard.down('Alt');
  await page.keyboard.press('F12');
  await page.keyboard.press('F12');
  await page.keyboard.up('Alt');
  await waitForStatus(page, 'MIDI learn off');
  await page.keyboard.press('F3');
  await waitForText(page, 'Hopalong');

  await page.evaluate((k) => localStorage.setItem(k, localStorage.getItem(k) +
                                                     'cc any 200 tempo +10\n'), kMapStore);
  await page.reload();
  await page.waitForFunction(() => qelPage.stats.presents > 0);
  await waitForStatus(page, 'the MIDI map kept in the browser: line ');
  await page.click('#screen');
  await waitForText(page, 'Mira');
  await page.click('#midi-in');
  await waitForStatus(page, 'MIDI in from Test Keys');
  await fire(page, [[0xB0, 20, 127]]);
  await waitForText(page, 'Chebyshchev');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('follow=midi: MIDI clock sets the tempo, Start and Stop the transport', async () => {
  const page = await openPast({ follow: 'midi' });
  await waitForStatus(page, 'following MIDI clock: MIDI in (Ctrl+F12) listens for it');
  await page.keyboard.down('Control');
  await page.keyboard.press('F12');
  await page.keyboard.up('Control');
  await waitForStatus(page, 'MIDI in from Test Keys');
  // Start, then two beats of pulses at 150 a minute that came over the last 0.8 seconds.
  const pulse_ms = 60000 / 150 / 24;
  await page.evaluate((pulse) => {
    const now = performance.now();
    const times = Array.from({ length: 49 }, (_, i) => now - (48 - i) * pulse);
    window.fireMidi([[0xFA], ...times.slice(1).map(() => [0xF8])], times);
  }, pulse_ms);
  await waitForStatus(page, 'following MIDI clock at 150');
  await page.waitForFunction(() => !/paused/.test(document.getElementById('status').textContent));
  await fire(page, [[0xFC]]);  // Stop
  await waitForStatus(page, 'paused');
  const journal = await endedJournal(page, { paused: true });
  assert.match(journal, /\nkey \d+ tempo:150\n(.*\n)*key \d+ P\n/);
  assert.deepEqual(page.problems, []);
  await page.close();
});
