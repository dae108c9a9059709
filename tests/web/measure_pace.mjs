// Measures the page in headless Chromium: keyboard reads a second and frames a second while Mira
// draws with music off (at the tests' size and at 3840x2160 with a device pixel ratio of 2), the
// sound's gaps with music on, and the download size. Not a test: the figures depend on the
// machine.
import fs from 'node:fs';
import path from 'node:path';
import { kWebDir, launch, notesIn, openPage, serve, waitForText } from './support.mjs';

const kSeconds = 5;
const server = await serve(kWebDir);
const chromium = await launch();
const env = { browser: chromium.browser, server };

async function stats(page) {
  return page.evaluate(() => ({ ...qelPage.stats, at_ms: performance.now() }));
}

async function pace(viewport) {
  const page = await openPage(env, { tap: '' }, { viewport });
  await page.click('#screen');  // ends the title and allows sound
  await waitForText(page, 'Mira');
  const a = await stats(page);
  await new Promise((r) => setTimeout(r, kSeconds * 1000));
  const b = await stats(page);
  const seconds = (b.at_ms - a.at_ms) / 1000;
  const scaled = await page.evaluate(() => (qelPage.scaler ? 'WebGL' : '2D'));
  const size = `${viewport.width}x${viewport.height} at ${viewport.deviceScaleFactor || 1}x ` +
               `(scaled in ${scaled})`;
  console.log(`${size}: reads per second: ${((b.reads - a.reads) / seconds).toFixed(0)} ` +
              `(goal 10000); frames presented per second: ` +
              `${((b.presents - a.presents) / seconds).toFixed(1)}, browser frames: ` +
              `${((b.frames - a.frames) / seconds).toFixed(1)} (goal 60)`);
  return page;
}

(await pace({ width: 3840, height: 2160, deviceScaleFactor: 2 })).close();
const page = await pace({ width: 1300, height: 1050 });

// Music on: each note should follow the one before by its length (125 ms at the start values).
await page.keyboard.type('M');
await new Promise((r) => setTimeout(r, kSeconds * 1000));
const heard = await page.evaluate(() => qelPage.audio.tapped.flatMap((block) => Array.from(block)));
const onsets = notesIn(heard, 0.02).map((n) => n.start / 44.1);
const late = onsets.slice(1).map((t, i) => t - onsets[i] - 125).filter((d) => d > 1);
console.log(`notes heard: ${onsets.length}, later than their place by more than 1 ms: ` +
            `${late.length}${late.length ? ' (worst ' + Math.max(...late).toFixed(1) + ' ms)' : ''}`);

const files = ['qel30g8.js', 'qel30g8.wasm', 'qel30g8-sw.js'];
const bytes = files.map((f) => fs.statSync(path.join(kWebDir, f)).size);
console.log(`download: ${files.map((f, i) => `${f} ${bytes[i]}`).join(' + ')} = ` +
            `${(bytes.reduce((a, b) => a + b) / 1e6).toFixed(2)} MB (goal < 2 MB)`);
await chromium.close();
server.close();
