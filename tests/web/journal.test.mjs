// The session's journal in the page: Ctrl+F7 keeps it as a download, and replaying it, in the
// page or headless, gives the same picture.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { canvasPixels, catchDownloads, differingPixels, openPage, pngPixels, runHeadless,
  temporaryFolder, waitForEnd, waitForStatus, waitForText, withChromium } from './support.mjs';

const chromium = withChromium();

test('a journal kept with Ctrl+F7 replays to the same picture in the page and headless', async () => {
  const page = await openPage(chromium, { clock: '12:00:00.00', date: '12-24-2026',
                                          keys: 'wait:300 F3 wait:700 @' });
  const downloads = await catchDownloads(page);
  await waitForText(page, '< 2 >');
  await page.keyboard.type('N');  // a key of the user's, kept in the journal too
  await new Promise((r) => setTimeout(r, 500));
  await page.keyboard.down('Control');
  await page.keyboard.press('F7');
  await page.keyboard.up('Control');
  const journal = await downloads.arrived('qel-session-000.txt');
  assert.match(journal.toString(), /^qel30g8 session journal 2\n/);
  // The page's clock is the reads' own, so the journal needs no time of day.
  assert.doesNotMatch(journal.toString(), /\nclock /);
  assert.match(journal.toString(), /\nkey \d+ N\n/);
  const journalPath = path.join(downloads.folder, 'qel-session-000.txt');

  const headless = runHeadless({ replay: journalPath, screenshot: 'end.png' });
  assert.equal(headless.status, 0, headless.stderr);
  const reference = fs.readFileSync(path.join(headless.folder, 'end.png'));
  fs.rmSync(headless.folder, { recursive: true, force: true });

  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#replay')]);
  await Promise.all([page.waitForNavigation(), chooser.accept([journalPath])]);
  await waitForStatus(page, 'replaying');
  await waitForEnd(page);
  const shot = await canvasPixels(page);
  const expected = await pngPixels(page, reference);
  assert.equal(differingPixels(shot, expected), 0, 'pixels that differ');
  assert.match(await page.title(), /ended/);
  // The chosen journal is the user's own: not offered back as a download.
  assert.deepEqual(downloads.names(), ['qel-session-000.txt']);
  assert.deepEqual(page.problems, []);
  await page.close();
  fs.rmSync(downloads.folder, { recursive: true, force: true });
});

test('Replay refuses a file that is no journal, by its name, and plays on', async () => {
  const folder = temporaryFolder('qel-not-journal');
  const notes = path.join(folder, 'notes.txt');
  fs.writeFileSync(notes, 'a shopping list\n');
  const page = await openPage(chromium);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#replay')]);
  await chooser.accept([notes]);
  await waitForStatus(page, 'notes.txt is not a session journal');
  assert.equal(await page.evaluate(() => location.search), '');
  assert.equal(await page.evaluate(() => qelPage.ended), null);
  assert.deepEqual(page.problems, []);
  await page.close();
  fs.rmSync(folder, { recursive: true, force: true });
});
