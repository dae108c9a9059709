// A session as a link: Share puts the journal into the page's address, and that address opened
// anew replays it, to the same picture as the page had and as a headless replay gives.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import zlib from 'node:zlib';
import { canvasPixels, catchDownloads, differingPixels, linkTo, openPage, pngPixels, runHeadless,
  sessionWithFiles, temporaryFolder, waitForEnd, waitForStatus, waitForText, withChromium }
  from './support.mjs';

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

test('a shared link downloads nothing by itself: the files its replay makes are listed, and a ' +
     'tap saves each as a headless replay makes it', async () => {
  const session = sessionWithFiles();
  const downloads = await catchDownloads(chromium.browser);  // from before the page opens
  const address = linkTo(chromium.server.url, session.text);
  const page = await openPage(chromium, {}, { address });
  // Not "saved": made, to save.
  const saidMade = waitForStatus(page, 'made qel-shot-000.png - replaying');
  await waitForEnd(page);
  assert.deepEqual(downloads.names(), [], 'nothing saved unasked');
  await saidMade;
  assert.equal(await page.evaluate(() => qelPage.ended), 0);
  assert.match(await page.$eval('#ended-text', (e) => e.textContent),
               /The replay made 4 files: Files lists them/);
  const names = ['TXT2MIDI.000', 'TXT2MIDI.000.mid', 'qel-shot-000.png', 'qel-shot-001.png'];
  const listed = await page.$$eval('#files-panel a', (links) => links.map((a) => a.textContent));
  assert.deepEqual(listed.sort(), names);

  const headless = runHeadless({ replay: session.journal });
  assert.equal(headless.status, 0, headless.stderr);
  for (const name of names) {
    await page.$$eval('#files-panel a',
                      (links, n) => links.find((a) => a.textContent === n).click(), name);
    const saved = await downloads.arrived(name);
    const made = fs.readFileSync(path.join(headless.folder, name));
    if (name.endsWith('.png')) {
      const pixels = await pngPixels(page, saved);
      assert.equal(differingPixels(pixels, await pngPixels(page, made)), 0, name);
    } else {
      assert.deepEqual(saved, made, name);
    }
  }
  assert.deepEqual(downloads.names().sort(), names, 'each once, as tapped');
  assert.deepEqual(page.problems, []);
  await page.close();
  for (const folder of [session.folder, headless.folder, downloads.folder])
    fs.rmSync(folder, { recursive: true, force: true });
});

test('a link that unpacks to more than a journal can be is refused as too long, having ' +
     'inflated no more than the limit', async () => {
  // 256 MiB of one letter: a third of a megabyte as a link.
  const deflate = zlib.createDeflateRaw({ level: 9 });
  const packed = [];
  deflate.on('data', (chunk) => packed.push(chunk));
  const letters = Buffer.alloc(16 << 20, 'a');
  for (let i = 0; i < 16; ++i) deflate.write(letters);
  await new Promise((resolve) => deflate.end(resolve));
  const link = chromium.server.url + '#journal=' + Buffer.concat(packed).toString('base64url');
  // Every chunk the page's script reads out of a stream, counted.
  const countReads = () => {
    window.bytesRead = 0;
    const read = ReadableStreamDefaultReader.prototype.read;
    ReadableStreamDefaultReader.prototype.read = async function () {
      const result = await read.call(this);
      if (result.value) window.bytesRead += result.value.byteLength;
      return result;
    };
  };
  const page = await openPage(chromium, {}, { address: link, beforeLoad: countReads });
  const status = await waitForStatus(page, 'this link is too long');
  assert.match(status, /unpacks to more than 16 MiB, more than any session's journal/);
  const bytesRead = await page.evaluate(() => window.bytesRead);
  assert.ok(bytesRead > 16 << 20 && bytesRead <= 17 << 20, `${bytesRead} bytes inflated`);
  // No replay: the page runs the program as it would without the link.
  assert.equal(await page.evaluate(() => qelPage.replay), null);
  await waitForText(page, 'Mira');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('a link of many screenshots lets the page paint between them and downloads none',
     async () => {
  const run = runHeadless({ 'max-seconds': '0.01', journal: 'start.txt' });
  assert.equal(run.status, 0, run.stderr);
  // Its first three lines (the form, the version, the start), then a screenshot at every read.
  const start = fs.readFileSync(path.join(run.folder, 'start.txt'), 'utf8').split('\n')
    .slice(0, 3);
  fs.rmSync(run.folder, { recursive: true, force: true });
  const kShots = 300;
  const pace_ns = Number(start[2].split(' ')[2]);
  const lines = [...start, ...Array.from({ length: kShots }, (_, i) => `shot ${i + 1} 0`),
                 `end ${kShots + 1} ${(kShots + 1) * pace_ns}`];
  // The tasks in which files were listed: one, if the page got no turn until all were taken.
  const countListings = () => document.addEventListener('DOMContentLoaded', () => {
    window.listings = 0;
    new MutationObserver(() => ++window.listings)
      .observe(document.querySelector('#files-panel .list'), { childList: true });
  });
  const downloads = await catchDownloads(chromium.browser);
  const address = linkTo(chromium.server.url, lines.join('\n') + '\n');
  const page = await openPage(chromium, {}, { address, beforeLoad: countListings });
  await waitForEnd(page);
  assert.equal(await page.$eval('#files', (e) => e.getAttribute('aria-label')),
               `Files ${kShots}`);
  assert.ok(await page.evaluate(() => window.listings) > 1, 'listed as they were taken');
  assert.deepEqual(downloads.names(), []);
  assert.deepEqual(page.problems, []);
  await page.close();
  fs.rmSync(downloads.folder, { recursive: true, force: true });
});
