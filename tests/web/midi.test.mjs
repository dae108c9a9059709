// Web MIDI out in the page: the notes of the music log sent to the chosen port as they are heard
// (a port of the test's own, put in the browser's place), and a browser without Web MIDI told
// about, for MIDI out and MIDI in, while the program plays on.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { headlessNotes, noteFrequency, openPage, waitForEnd, waitForStatus, withChromium } from
  './support.mjs';

const chromium = withChromium();
const kRun = { clock: '12:00:00.00', date: '12-24-2026' };

// A Web MIDI of one output port that keeps what it is sent, with its time.
function fakeWebMidi() {
  const port = {
    id: 'synth-1', name: 'Test Synth', sent: [],
    send(data, at) { this.sent.push({ data: [...data], at: at ?? performance.now() }); },
    clear() {},
  };
  window.testPort = port;
  navigator.requestMIDIAccess = async () => ({ outputs: new Map([[port.id, port]]) });
}

test('the chosen port gets the notes as they are heard', async () => {
  const options = { ...kRun, keys: 'wait:2500 M wait:1500 M', 'max-seconds': '5' };
  const headless = headlessNotes(options);
  assert.equal(headless.status, 0, headless.stderr);
  const logged = headless.notes;
  assert.ok(logged.length >= 10, 'notes played');

  const page = await openPage(chromium, options, { beforeLoad: fakeWebMidi });
  await page.click('#info');  // sound may start
  await page.focus('#midi-out');
  await page.waitForSelector('#midi-out option[value="synth-1"]');
  await page.select('#midi-out', 'synth-1');
  await waitForEnd(page);
  const sent = await page.evaluate(() => window.testPort.sent);
  assert.deepEqual(sent[0].data, [0xC0, 80], 'the square lead first');
  const ons = sent.filter((m) => m.data[0] === 0x90);
  const offs = sent.filter((m) => m.data[0] === 0x80);
  const keys = logged.map((n) => Math.round(69 + 12 * Math.log2(noteFrequency(n) / 440)));
  assert.deepEqual(ons.map((m) => m.data[1]), keys);
  assert.deepEqual(offs.map((m) => m.data[1]), keys);
  ons.forEach((on, i) => {
    assert.ok(offs[i].at > on.at, `note ${i} ends after it begins`);
    if (i > 0) assert.ok(on.at >= offs[i - 1].at - 1, `note ${i} after the one before`);
  });
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  assert.match(status, /MIDI out to Test Synth/);
  assert.deepEqual(page.problems, []);
  await page.close();
});

// The program change first, as --midi-program chooses it on the command line: 1 to 128 there,
// sent counted from 0 (without it, the square lead: the test above).
test('midi-program chooses the program the port gets first', async () => {
  for (const { given, sent } of [{ given: '1', sent: 0 }, { given: '128', sent: 127 }]) {
    const options = { ...kRun, keys: 'wait:1500 M wait:800 Q', 'max-seconds': '4',
                      'midi-program': given };
    const page = await openPage(chromium, options, { beforeLoad: fakeWebMidi });
    await page.click('#info');
    await page.focus('#midi-out');
    await page.waitForSelector('#midi-out option[value="synth-1"]');
    await page.select('#midi-out', 'synth-1');
    await waitForEnd(page);
    const messages = (await page.evaluate(() => window.testPort.sent)).map((m) => m.data);
    assert.deepEqual(messages[0], [0xC0, sent], `midi-program ${given}`);
    assert.equal(messages.filter((m) => m[0] === 0xC0).length, 1, 'once, before the notes');
    assert.ok(messages.some((m) => m[0] === 0x90), 'notes followed');
    const status = await page.evaluate(() => document.getElementById('status').textContent);
    assert.doesNotMatch(status, /not taken in the page/);
    assert.deepEqual(page.problems, []);
    await page.close();
  }
});

test('a browser without Web MIDI says so and plays on', async () => {
  const page = await openPage(chromium, { ...kRun, keys: 'M wait:800 Q', 'max-seconds': '3' }, {
    beforeLoad: () => { delete Navigator.prototype.requestMIDIAccess; },
  });
  const choice = await page.$eval('#midi-out', (c) => ({ disabled: c.disabled, text: c.options[0].text }));
  assert.deepEqual(choice, { disabled: true, text: 'MIDI out: not offered by this browser' });
  // MIDI in and learn, asked for, say so once; learn is not armed, so keys stay the program's.
  await page.click('#screen');  // past the title, which a key ends
  await page.click('#midi-in');
  await page.click('#learn');
  await waitForStatus(page, 'MIDI learn needs MIDI in (Ctrl+F12)');
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  assert.equal(status.split('MIDI in: this browser does not offer Web MIDI').length, 2, status);
  await waitForEnd(page);
  assert.equal(await page.evaluate(() => qelPage.ended), 0);
  assert.deepEqual(page.problems, []);
  await page.close();
});
