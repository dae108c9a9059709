// The page in a real headless Chromium: it draws, answers typed keys, keeps screenshots, and a key
// script gives the same picture as the headless program.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { canvasPixels, catchDownloads, differingPixels, kWebDir, openPage, padButton, pngPixels,
  runHeadless, waitForEnd, waitForStatus, waitForText, withChromium } from './support.mjs';

const chromium = withChromium();

function litInDrawingArea(shot) {
  let lit = 0;
  for (let y = 2; y < 478; ++y)
    for (let x = 2; x < 499; ++x) lit += shot.at(x, y) !== 0;
  return lit;
}

async function waitForLit(page, count) {
  for (let tries = 0; tries < 300; ++tries) {
    const shot = await canvasPixels(page);
    if (litInDrawingArea(shot) > count) return shot;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail('the drawing did not develop');
}

test('loads without console errors, shows the title picture, then the first Mira drawing', async () => {
  const page = await openPage(chromium);
  const title = await canvasPixels(page);
  let yellow = 0;
  for (let y = 20; y < 90; ++y)
    for (let x = 0; x < 640; ++x) yellow += title.at(x, y) === 14;
  assert.ok(yellow > 2000, 'the title in yellow');
  await waitForText(page, 'Mira');
  const shot = await waitForLit(page, 500);
  assert.equal(shot.width, 640);
  assert.equal(shot.height, 480);
  assert.ok(!shot.pixels.includes(-1), 'only the 16 VGA colours');
  // The drawing area's outline in light blue, and the panel's text.
  for (let x = 0; x <= 500; ++x) assert.equal(shot.at(x, 0), 9);
  for (let y = 0; y < 480; ++y) assert.equal(shot.at(500, y), 9);
  const text = await page.evaluate(() => qelPage.textDump());
  assert.match(text, /Music toggle/);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('keys act, clicked on the pad or typed: F2, F3, F12 twice, @, and Q then a key', async () => {
  const page = await openPage(chromium);
  await waitForText(page, 'Mira');
  // A click on the pad presses its key, and leaves the focus, so that Space or Enter typed next
  // is the program's, not that button's again.
  await (await padButton(page, 'F2')).click();
  await waitForText(page, 'KAM Torus');
  assert.equal(await page.evaluate(() => document.activeElement.tagName), 'BODY');
  await page.keyboard.press('F3');
  await waitForText(page, 'Hopalong');
  // F12 is the code-178 key: the panel goes, and comes back.
  await page.keyboard.press('F12');
  await page.waitForFunction(() => !qelPage.textDump().includes('Music toggle'));
  await page.keyboard.press('F12');
  await waitForText(page, 'Music toggle');

  await page.keyboard.type('@');
  // The mirrored drawing starts on a cleared area; wait until it has grown.
  await waitForText(page, '< 2 >');
  const shot = await waitForLit(page, 1000);
  for (let y = 2; y < 478; ++y)
    for (let offset = 1; offset < 248; ++offset)
      assert.equal(shot.at(250 - offset, y), shot.at(250 + offset, y), `row ${y} offset ${offset}`);

  await page.keyboard.type('Q');
  await waitForText(page, 'Hit any key to end...');
  await page.keyboard.press('Space');
  await waitForEnd(page);
  assert.equal(await page.evaluate(() => qelPage.ended), 0);
  assert.match(await page.evaluate(() => qelPage.textDump()), /Hit any key to end\.\.\./);
  // The page says so, and offers to start again.
  assert.match(await page.title(), /ended/);
  assert.ok(await page.$eval('#ended', (e) => !e.hidden && e.textContent.includes('has ended')));
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  await page.waitForFunction(() => qelPage.stats.presents > 0 && qelPage.ended === null);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('Ctrl+F5 and the button download screenshots; the program never sees the key', async () => {
  const page = await openPage(chromium);
  const downloads = await catchDownloads(page);
  await waitForText(page, 'Mira');
  await waitForLit(page, 500);
  await page.keyboard.down('Control');
  await page.keyboard.press('F5');
  await page.keyboard.up('Control');
  await page.click('#shot');
  for (const name of ['qel-shot-000.png', 'qel-shot-001.png']) {
    const shot = await pngPixels(page, await downloads.arrived(name));
    assert.equal(shot.width, 640);
    assert.equal(shot.height, 480);
    assert.ok(!shot.pixels.includes(-1), 'only the 16 VGA colours');
    // The screen as the program drew it: the drawing area's outline and the panel's text.
    for (let x = 0; x <= 500; ++x) assert.equal(shot.at(x, 0), 9, name);
    let panel = 0;
    for (let y = 0; y < 480; ++y)
      for (let x = 502; x < 640; ++x) panel += shot.at(x, y) !== 0;
    assert.ok(panel > 2000, name + ' shows the panel');
  }
  // F5 alone would have started the fifth generator.
  assert.match(await page.evaluate(() => qelPage.textDump()), /Mira/);
  assert.deepEqual(page.problems, []);
  await page.close();
  fs.rmSync(downloads.folder, { recursive: true, force: true });
});

test('a key script gives the same picture as the headless program', async () => {
  const options = { clock: '12:00:00.00', date: '12-24-2026', 'max-seconds': '2.5',
                    keys: 'wait:400 F3 wait:600 @ wait:300 Right' };
  const headless = runHeadless({ ...options, screenshot: 'end.png' });
  assert.equal(headless.status, 0, headless.stderr);
  const reference = fs.readFileSync(path.join(headless.folder, 'end.png'));
  fs.rmSync(headless.folder, { recursive: true, force: true });

  const page = await openPage(chromium, options);
  await waitForEnd(page);
  const shot = await canvasPixels(page);
  const expected = await pngPixels(page, reference);
  assert.equal(differingPixels(shot, expected), 0, 'pixels that differ');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the tab and the status line say what goes on: the generator, paused, muted', async () => {
  const page = await openPage(chromium);
  await waitForText(page, 'Mira');
  await page.keyboard.type('P');
  await waitForStatus(page, 'Mira - paused');
  assert.equal(await page.title(), 'The Zelvarine - Mira - paused');
  assert.equal(await page.$eval('#status', (e) => e.getAttribute('aria-live')), 'polite');
  assert.ok(await page.$eval('#screen', (e) => e.getAttribute('aria-label').length > 0));
  await page.keyboard.press('Space');  // the key that ends the pause is dropped
  await page.waitForFunction(() => !document.title.includes('paused'));
  await page.keyboard.down('Control');
  await page.keyboard.press('F9');
  await page.keyboard.up('Control');
  await waitForStatus(page, 'muted');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('URL parameters the page does not take are named; ?speed=max leaves the page responsive',
     async () => {
  const page = await openPage(chromium, { speed: 'max', clock: '12:00:00.00', headless: '',
                                          video: 'run.mp4', wav: 'run.wav' });
  assert.match(await waitForStatus(page, 'not taken'), /not taken in the page: headless, video, wav/);
  await page.click('#screen');  // ends the title: the drawings run unpaced from here
  await waitForText(page, 'Mira');
  // Before, an unpaced run never gave the browser its turn: every call to the page timed out.
  const presents = await page.evaluate(() => qelPage.stats.presents);
  for (let i = 0; i < 5; ++i) {
    const start = Date.now();
    await page.evaluate(() => document.title);
    assert.ok(Date.now() - start < 2000, 'the page answers');
    await new Promise((r) => setTimeout(r, 200));
  }
  assert.ok(await page.evaluate(() => qelPage.stats.presents) > presents + 10, 'frames go on');
  assert.ok(await page.evaluate(() => qelPage.stats.reads) > 1e6, 'unpaced reads');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('each URL value is one argument, an empty one too, and the page ends as the program does: ' +
     'a bad value ends it at its start with the program\'s word', async () => {
  const cases = [
    // '' for a file name is refused; --headless stays the key script's value, not an option.
    { screenshot: '', keys: '--headless' },
    { clock: 'bad' },
    { keys: '', 'max-seconds': '0.2' },  // an empty key script: taken
  ];
  for (const options of cases) {
    const row = JSON.stringify(options);
    const headless = runHeadless(options);
    fs.rmSync(headless.folder, { recursive: true, force: true });
    const page = await openPage(chromium, options);
    await waitForEnd(page);
    assert.equal(await page.evaluate(() => qelPage.ended), headless.status, row);
    const ended = await page.$eval('#ended', (e) => !e.hidden && e.textContent);
    if (headless.status === 0) {
      assert.match(ended, /has ended\./, row);
    } else {
      // The program's own words, as on standard error (where a terminal's user also gets --help).
      const said = headless.stderr.split('; try --help')[0].trim();
      assert.ok(ended.includes(said), `${row}: ${ended}`);
      assert.ok(await page.$eval('#again', (e) => e.hidden), `${row}: the same again would fail`);
    }
    await page.close();
  }
});

test('opened from disk, the page says it must be served', async () => {
  const page = await chromium.browser.newPage();
  await page.goto('file://' + path.join(kWebDir, 'index.html'));
  await page.waitForSelector('#ended:not([hidden])');
  assert.match(await page.$eval('#ended-text', (e) => e.textContent),
               /must be served.*\.\/run --web/);
  await page.close();
});
