// A session as a link: Share puts the journal into the page's address, and that address opened
// anew replays it, to the same picture as the page had and as a headless replay gives.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import zlib from 'node:zlib';
import { canvasPixels, catchDownloads, differingPixels, openPage, pngPixels, runHeadless, temporaryFolder,
  waitForEnd, waitForStatus, waitForText, withChromium } from './support.mjs';

const chromium = withChromium();

test('a shared link replays the same picture in a new page and headless', async () => {
  const page = await openPage(chromium, { clock: '12:00:00.00', date: '12-24-2026',
                                          keys: 'wait:300 F3 wait:700 @ wait:300 Right',
                                          'max-seconds': '2.5' });
  const downloads = await catchDownloads(page);
  await waitForEnd(page);
  const original = await canvasPixels(page);
  await page.click('#share');
  await waitForStatus(page, 'replays this session');
  const link = await page.evaluate(() => location.href);
  assert.equal(link, await page.evaluate(() => qelPage.shared));
  const packed = /^http:\/\/127\.0\.0\.1:\d+\/#journal=([A-Za-z0-9_-]+)$/.exec(link);
  assert.ok(packed, 'the journal in the fragment alone: ' + link);

  const shared = await openPage(chromium, {}, { address: link });
  await waitForStatus(shared, 'replaying');
  await waitForEnd(shared);
  assert.equal(differingPixels(await canvasPixels(shared), original), 0, 'pixels that differ');
  assert.deepEqual(shared.problems, []);
  await shared.close();

  const folder = temporaryFolder('qel-shared');
  const journal = path.join(folder, 'shared.txt');
  fs.writeFileSync(journal, zlib.inflateRawSync(Buffer.from(packed[1], 'base64url')));
  // After the end, Journal keeps the same whole session.
  await page.click('#journal');
  assert.deepEqual(await downloads.arrived('qel-session-000.txt'), fs.readFileSync(journal));
  fs.rmSync(downloads.folder, { recursive: true, force: true });
  const headless = runHeadless({ replay: journal, screenshot: 'end.png' });
  assert.equal(headless.status, 0, headless.stderr);
  const expected = await pngPixels(page, fs.readFileSync(path.join(headless.folder, 'end.png')));
  assert.equal(differingPixels(expected, original), 0, 'pixels that differ from headless');
  fs.rmSync(headless.folder, { recursive: true, force: true });
  fs.rmSync(folder, { recursive: true, force: true });

  // A session too long for an address is refused, not cut.
  await page.evaluate(() => {
    let text = 'qel30g8 session journal\n';
    for (let i = 0; text.length < 400000; ++i) text += `key ${i} ${Math.random()}\n`;
    return qelPage.share(text);
  });
  await waitForStatus(page, 'too long for a link');
  assert.equal(await page.evaluate(() => location.href), link);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('a link shared while the program runs replays the session so far, as headless does',
     async () => {
  const page = await openPage(chromium, { clock: '12:00:00.00', date: '12-24-2026',
                                          keys: 'wait:300 F7 wait:300 !' });
  await waitForText(page, '< 1 >');
  await page.click('#share');
  await waitForStatus(page, 'replays this session');
  const link = await page.evaluate(() => qelPage.shared);
  await page.close();

  const shared = await openPage(chromium, {}, { address: link });
  await waitForEnd(shared);
  const folder = temporaryFolder('qel-shared');
  const journal = path.join(folder, 'shared.txt');
  const packed = link.slice(link.indexOf('#journal=') + '#journal='.length);
  fs.writeFileSync(journal, zlib.inflateRawSync(Buffer.from(packed, 'base64url')));
  const headless = runHeadless({ replay: journal, screenshot: 'end.png' });
  assert.equal(headless.status, 0, headless.stderr);
  const expected = await pngPixels(shared, fs.readFileSync(path.join(headless.folder, 'end.png')));
  assert.equal(differingPixels(await canvasPixels(shared), expected), 0, 'pixels that differ');
  assert.deepEqual(shared.problems, []);
  await shared.close();
  fs.rmSync(headless.folder, { recursive: true, force: true });
  fs.rmSync(folder, { recursive: true, force: true });
});

test('a damaged link says so', async () => {
  const page = await openPage(chromium, {}, { address: chromium.server.url + '#journal=AAAA' });
  await waitForStatus(page, 'this link is damaged');
  assert.deepEqual(page.problems, []);
  await page.close();
});
