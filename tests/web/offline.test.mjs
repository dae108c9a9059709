// The page installs and, once loaded, works offline: a manifest with the program's icon, and a
// service worker that keeps the page's files.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { kWebDir, openPage, serve, waitForText, withChromium } from './support.mjs';

const chromium = withChromium();

test('once loaded, the page reloads and draws with the server gone', async () => {
  const server = await serve(kWebDir);  // its own, to stop
  const page = await openPage({ browser: chromium.browser, server });
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]').href;
    const json = await (await fetch(link)).json();
    const sizes = [];
    for (const icon of json.icons) {
      const image = new Image();
      image.src = new URL(icon.src, link).href;
      await image.decode();
      sizes.push(`${image.width}x${image.height}` === icon.sizes);
    }
    return { name: json.name, display: json.display, sizes };
  });
  assert.deepEqual(manifest, { name: 'QEL30G8 The Zelvarine', display: 'standalone',
                               sizes: [true, true] });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
  const cdp = await page.createCDPSession();
  assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, [],
                   'the browser would install it');
  server.close();
  await page.reload();
  await page.waitForFunction(() => typeof qelPage !== 'undefined' && qelPage.stats.presents > 0,
                             { timeout: 30000 });
  await page.click('#screen');
  await waitForText(page, 'Mira');
  assert.equal(await page.evaluate(() => fetch('qel30g8.js', { cache: 'no-store' })
    .then(() => 'served', () => 'gone')), 'served', 'kept by the service worker');
  await page.close();
});
