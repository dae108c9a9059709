// Tuning… in the page: the scale chosen (with its keyboard map) tunes the notes from the next read
// on, the status line names it, the journal keeps it for a replay, and a file refused is named
// with its line while the run plays on as it was.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { catchDownloads, openPage, runHeadless, temporaryFolder, waitForStatus, waitForText,
  withChromium } from './support.mjs';

const chromium = withChromium();
const kShipped = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../tunings');

async function chooseTuning(page, files) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#tuning')]);
  await chooser.accept(files);
}

async function ctrl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// The RPN that sets a channel's bend range, as a tuned MIDI file sets up each channel it bends.
function setsBendRange(midi) {
  for (let i = 0; i + 2 < midi.length; ++i)
    if ((midi[i] & 0xF0) === 0xB0 && midi[i + 1] === 0x65 && midi[i + 2] === 0x00) return true;
  return false;
}

test('a scale and a keyboard map chosen tune the notes, and a replay of the journal too',
     async () => {
  const folder = temporaryFolder('qel-tuning');
  const map = path.join(folder, 'keys.kbm');
  fs.writeFileSync(map, '0\n1\n84\n25\n34\n440.0\n0\n');
  const page = await openPage(chromium, { clock: '12:00:00.00', keys: 'wait:300 M' });
  const downloads = await catchDownloads(page);
  await waitForText(page, 'Mira');  // past the title
  await chooseTuning(page, [path.join(kShipped, '19-edo.scl'), map]);
  await waitForStatus(page, 'tuned to 19-edo.scl with keys.kbm');
  await new Promise((r) => setTimeout(r, 1500));  // notes in the tuning
  await ctrl(page, 'F7');
  const journal = (await downloads.arrived('qel-session-000.txt')).toString();
  assert.match(journal, /\nretune \d+ 19-edo\.scl with keys\.kbm\nscale ! 19-edo\.scl\\n\n/);
  assert.match(journal, /\nmap 0\\n\nmap 1\\n\n/);

  // The same journal without the tuning's lines.
  let inTuning = false;
  const untuned = journal.split('\n').filter((line) => {
    if (line.startsWith('retune ')) inTuning = true;
    else if (!/^(scale|map) /.test(line)) inTuning = false;
    return !inTuning;
  }).join('\n');
  const untunedPath = path.join(folder, 'untuned.txt');
  fs.writeFileSync(untunedPath, untuned);
  const heard = [];
  for (const replay of [path.join(downloads.folder, 'qel-session-000.txt'), untunedPath]) {
    const run = runHeadless({ replay, midi: 'h.mid' });
    assert.equal(run.status, 0, run.stderr);
    heard.push(setsBendRange(fs.readFileSync(path.join(run.folder, 'h.mid'))));
    fs.rmSync(run.folder, { recursive: true, force: true });
  }
  assert.deepEqual(heard, [true, false], 'the replay\'s MIDI bends its notes only when tuned');
  assert.deepEqual(page.problems, []);
  await page.close();
  fs.rmSync(folder, { recursive: true, force: true });
  fs.rmSync(downloads.folder, { recursive: true, force: true });
});

test('Tuning refuses a bad scale by its name and line, and a map alone', async () => {
  const folder = temporaryFolder('qel-bad-tuning');
  const bad = path.join(folder, 'bad.scl');
  fs.writeFileSync(bad, '! bad\nd\n2\n0/2\n2/1\n');
  const map = path.join(folder, 'keys.kbm');
  fs.writeFileSync(map, '0\n1\n84\n25\n34\n440.0\n0\n');
  const page = await openPage(chromium);
  await chooseTuning(page, [bad]);
  const said = await waitForStatus(page, 'cannot tune to bad.scl: line 4');
  assert.doesNotMatch(said, /\/tuning\//);
  await chooseTuning(page, [map]);
  await waitForStatus(page, 'no tuning: choose a Scala scale (.scl)');
  assert.doesNotMatch(await page.title(), /tuned to/);
  assert.deepEqual(page.problems, []);
  await page.close();
  fs.rmSync(folder, { recursive: true, force: true });
});
