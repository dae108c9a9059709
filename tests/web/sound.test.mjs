// Sound and recordings in the page: M plays the program's notes through Web Audio, W then W
// saves the recording as downloads.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { catchDownloads, headlessNotes, noteFrequency, notesIn, openPage, runHeadless, waitForEnd,
         withChromium } from './support.mjs';

const chromium = withChromium();
const kRun = { clock: '12:00:00.00', date: '12-24-2026' };

test('M plays the notes of the music log through the audio graph', async () => {
  const options = { ...kRun, keys: 'wait:500 M wait:1500 M', 'max-seconds': '3' };
  const { status, stderr, notes: logged } = headlessNotes(options);
  assert.equal(status, 0, stderr);
  assert.ok(logged.length >= 10, 'notes played');

  const page = await openPage(chromium, { ...options, tap: '' });
  // Browsers start audio only after a gesture; a click beside the screen leaves the title on,
  // so the tap is in place before the first note.
  await page.click('#info');
  await page.waitForFunction(() => qelPage.audio.tapReady);
  await waitForEnd(page);
  // What the audio graph delivered, as heard: the capture tap after the output.
  const heard = await page.evaluate(() => {
    const blocks = qelPage.audio.tapped;
    const all = new Float32Array(blocks.reduce((n, b) => n + b.length, 0));
    let at = 0;
    for (const b of blocks) all.set(b, (at += b.length) - b.length);
    return Array.from(all);
  });
  const notes = notesIn(heard, 0.02);
  assert.equal(notes.length, logged.length, 'one sound for each logged note');
  notes.forEach((note, i) => {
    const want = noteFrequency(logged[i]);
    assert.ok(Math.abs(note.freq_hz / want - 1) < 0.005,
              `note ${i}: heard ${note.freq_hz.toFixed(1)} Hz, n=${logged[i]} is ${want} Hz`);
  });
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('W then W downloads a complete TXT2MIDI.000 and its .mid, as headless writes them', async () => {
  const options = { ...kRun, keys: 'wait:300 M W wait:1500 W', 'max-seconds': '60' };
  const headless = runHeadless({ ...options, 'max-seconds': '2.5' });
  assert.equal(headless.status, 0, headless.stderr);
  const expected = ['TXT2MIDI.000', 'TXT2MIDI.000.mid'].map(
    (name) => fs.readFileSync(path.join(headless.folder, name)));
  fs.rmSync(headless.folder, { recursive: true, force: true });

  const page = await openPage(chromium, options);
  const downloads = await catchDownloads(page);
  const text = await downloads.arrived('TXT2MIDI.000');
  const mid = await downloads.arrived('TXT2MIDI.000.mid');
  assert.match(text.toString('latin1'), /^MFile 0 1 120\r\n/);
  assert.match(text.toString('latin1'), /Meta TrkEnd\r\nTrkEnd\r\n$/);
  assert.deepEqual(text, expected[0]);
  assert.deepEqual(mid, expected[1]);
  assert.deepEqual(page.problems, []);
  await page.close();
  fs.rmSync(downloads.folder, { recursive: true, force: true });
});
