// The page on a phone and on every screen: the key pad steers the program as the keyboard does
// (the journal keeps its taps the same way), and at each size the picture fills what the controls
// leave, with every control where it can be tapped.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { catchDownloads, linkTo, openPage, padButton, runHeadless, sessionWithFiles, waitForEnd,
  waitForStatus, waitForText, withChromium } from './support.mjs';

const chromium = withChromium();
const kPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const kSizes = [
  kPhone,
  { ...kPhone, width: 844, height: 390 },
  { width: 1366, height: 768, deviceScaleFactor: 1 },
  { width: 3840, height: 2160, deviceScaleFactor: 2 },
];

// Taps the pad's button for this key.
async function tap(page, key) {
  const button = await padButton(page, key);
  assert.ok(button, 'a button for ' + key);
  await button.tap();
}

test('on a phone, taps choose the generator, start music and a recording, and W W keeps the ' +
     'same TXT2MIDI.000 as a headless replay of the session', async () => {
  const page = await openPage(chromium, { clock: '12:00:00.00', date: '12-24-2026' },
                              { viewport: kPhone });
  const downloads = await catchDownloads(page);
  await page.tap('#screen');  // ends the title
  await waitForText(page, 'Mira');
  await tap(page, 'F3');
  await waitForText(page, 'Hopalong');
  await tap(page, 'M');
  await tap(page, 'W');
  await waitForStatus(page, 'recording');
  await new Promise((r) => setTimeout(r, 1500));
  await tap(page, 'W');
  const recording = await downloads.arrived('TXT2MIDI.000');
  await downloads.arrived('TXT2MIDI.000.mid');
  await waitForStatus(page, 'saved TXT2MIDI.000 and TXT2MIDI.000.mid');
  await page.tap('#journal');
  const journal = await downloads.arrived('qel-session-000.txt');
  // Each tap is a key of the session, as a typed key would be.
  assert.match(journal.toString(), /\nkey \d+ F3\n/);
  assert.match(journal.toString(), /\nkey \d+ m\n(.*\n)*key \d+ w\n(.*\n)*key \d+ w\n/);
  assert.match(recording.toString('latin1'), /^MFile 0 1 120\r\n(.*\r\n)+TrkEnd\r\n$/);

  const headless = runHeadless({ replay: path.join(downloads.folder, 'qel-session-000.txt') });
  assert.equal(headless.status, 0, headless.stderr);
  assert.deepEqual(recording, fs.readFileSync(path.join(headless.folder, 'TXT2MIDI.000')));
  fs.rmSync(headless.folder, { recursive: true, force: true });
  assert.deepEqual(page.problems, []);
  await page.close();
  fs.rmSync(downloads.folder, { recursive: true, force: true });
});

// Every control visible is the element at its own centre (a file's link once scrolled to in its
// list), at least 44 CSS px a side, and the canvas covers at least 90 % of what the controls
// leave; what is folded away is hidden. The status line stays in its box, beside MIDI out.
async function checkLayout(page, what) {
  const report = await page.evaluate(() => {
    // Over the picture: the Files panel, or the ended page's Start again.
    const over = !document.getElementById('files-panel').hidden
      ? [...document.querySelectorAll('#files-panel a, #files-panel button')]
      : [document.getElementById('ended').hidden ? qelPage.canvas
                                                 : document.getElementById('again')];
    const controls = [...document.querySelectorAll('#pad button, #midi-out'), ...over]
      .filter((e) => e.offsetParent !== null);
    const problems = [];
    for (const e of controls) {
      if (e.closest('#files-panel .list')) e.scrollIntoView({ block: 'nearest' });
      const r = e.getBoundingClientRect();
      const name = e.getAttribute('aria-label') || e.textContent;
      if (!name) problems.push('a control without a name');
      const at = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2);
      if (!at || (at !== e && at.closest('button') !== e)) problems.push(name + ' is covered');
      if (r.width < 44 || r.height < 44) problems.push(`${name} is ${r.width}x${r.height}`);
      if (r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) problems.push(name + ' is off the page');
      if (e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight)
        problems.push(name + '\'s text runs out of it');
    }
    // No text shown under 12 CSS px, which a phone's user cannot read.
    for (const e of document.querySelectorAll('#app *')) {
      const text = [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.data.trim());
      const size = parseFloat(getComputedStyle(e).fontSize);
      if (text && e.getClientRects().length > 0 && size < 12)
        problems.push(`"${e.textContent}" at ${size} px`);
    }
    const status = document.getElementById('status');
    const s = status.getBoundingClientRect();
    const m = document.getElementById('midi-out').getBoundingClientRect();
    const line = document.getElementById('status-line').getBoundingClientRect();
    if (s.right > m.left && m.right > s.left && s.bottom > m.top && m.bottom > s.top)
      problems.push('the status line overlaps MIDI out');
    if (status.scrollWidth > status.clientWidth || s.bottom > line.bottom + 0.5)
      problems.push('the status line runs out of its box');
    const c = qelPage.canvas.getBoundingClientRect();
    const k = document.getElementById('controls').getBoundingClientRect();
    const left = qelPage.plan.below ? innerWidth * (innerHeight - k.height)
                                    : (innerWidth - k.width) * innerHeight;
    return { problems, controls: controls.length, share: c.width * c.height / left,
             ratio: c.width / c.height };
  });
  assert.deepEqual(report.problems, [], what);
  assert.ok(report.share >= 0.9, `${what}: the canvas covers ${report.share}`);
  assert.ok(Math.abs(report.ratio - 4 / 3) < 0.01, `${what}: 4:3`);
  return report;
}

// Sets the viewport and waits for the layout of that size, not the one before: a resize may come
// after the new size shows.
async function resize(page, size) {
  await page.setViewport(size);
  await page.waitForFunction(
      (w, h) => innerWidth === w && innerHeight === h && qelPage.plan &&
                qelPage.plan.for.w === w && qelPage.plan.for.h === h,
      {}, size.width, size.height);
}

test('at phone, laptop and 4K sizes the picture fills the page and every control can be reached',
     async () => {
  const page = await openPage(chromium, {}, { viewport: kSizes[0] });
  for (const size of kSizes) {
    await resize(page, size);
    const { controls } = await checkLayout(page, `${size.width}x${size.height}`);
    assert.equal(controls, 57, 'the canvas, MIDI out, nine tools and the pad\'s 46 keys');
  }
  // Tab reaches the controls from the canvas; Enter on one presses it, not the program's Enter.
  await page.focus('#screen');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
  assert.equal(await page.evaluate(() => qelPage.folded), false);
  // A key typed folds the pad away; the tools stay, and the picture has the room.
  await page.keyboard.type('N');
  await page.waitForFunction(() => qelPage.folded);
  assert.equal(await page.$eval('#keys', (e) => e.getAttribute('aria-expanded')), 'false');
  const { controls } = await checkLayout(page, 'folded');
  assert.equal(controls, 11);
  await page.focus('#keys');
  await page.keyboard.press('Enter');  // on the Keys button: the pad again
  await page.waitForFunction(() => !qelPage.folded);
  await checkLayout(page, 'unfolded');

  // Chromium here draws without a graphics processor (its WebGL is SwiftShader's), where WebGL at
  // 4K is slower than 2D: the page draws in 2D.
  assert.equal(await page.evaluate(() => qelPage.scaler), null, 'software WebGL taken');
  // The canvas's multiple of the screen for a width in device pixels: the next whole one, the
  // browser scaling it down smoothly, or the screen itself at an exact multiple, the browser
  // scaling it pixel for pixel.
  const cases = [[640, 1, true], [1170, 2, false], [1280, 1, true], [1000, 2, false],
                 [5760, 1, true], [7000, 4, false], [400, 1, false]];
  for (const [device_w, scale, pixelated] of cases) {
    assert.deepEqual(await page.evaluate((w) => QelPage.CanvasScale(w, 640), device_w),
                     { scale, pixelated }, `${device_w} device pixels`);
  }
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('on a phone nothing moves as the page settles: its layout shift stays under 0.1', async () => {
  // Every shift from the first paint on, as the browser scores them.
  const page = await openPage(chromium, {}, {
    viewport: kPhone,
    beforeLoad: () => {
      window.layoutShift = 0;
      new PerformanceObserver((list) => {
        for (const shift of list.getEntries()) window.layoutShift += shift.value;
      }).observe({ type: 'layout-shift', buffered: true });
    },
  });
  await waitForText(page, 'Mira');
  const shift = await page.evaluate(() => window.layoutShift);
  assert.ok(shift < 0.1, `a layout shift of ${shift}`);
  await page.close();
});

test('a link replayed on a phone, upright and on its side: the status line stays beside MIDI ' +
     'out and names the link, not a path, and Files lists every file the replay made',
     async () => {
  const session = sessionWithFiles();
  const address = linkTo(chromium.server.url, session.text);
  const page = await openPage(chromium, {}, { viewport: kPhone, address });
  await waitForEnd(page);
  const status = await waitForStatus(page, 'replaying the shared link: a session of');
  assert.doesNotMatch(status, /\/replay\//);
  // A phone's two sizes (another kind of screen would load the page anew).
  for (const size of kSizes.slice(0, 2)) {
    await resize(page, size);
    const { controls } = await checkLayout(page, `${size.width}x${size.height}`);
    assert.equal(controls, 57, 'Start again, MIDI out, nine tools and 46 keys');
  }
  await resize(page, kPhone);
  await page.tap('#files');
  assert.equal(await page.$eval('#files', (e) => e.getAttribute('aria-label')), 'Files 4');
  assert.match(await page.$eval('#files-heading', (e) => e.textContent),
               /^4 files the replay made/);
  const { controls } = await checkLayout(page, 'the Files panel');
  assert.equal(controls, 61, 'MIDI out, nine tools, 46 keys, four files and Close');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'files');
  assert.equal(await page.evaluate(() => qelPage.files.panel.hidden), true);
  assert.deepEqual(page.problems, []);
  await page.close();
  fs.rmSync(session.folder, { recursive: true, force: true });
});

test('each button of the pad is named by what it shows, and described by what it does',
     async () => {
  const page = await openPage(chromium, {}, { viewport: kPhone });
  const unlike = [];
  for (const button of await page.$$('#pad button')) {
    const shown = await button.evaluate(
      (b) => b.innerText.replace(/\u00ad/g, '').replace(/\s+/g, ' ').trim());
    const { name, description } = await page.accessibility.snapshot({ root: button });
    if (!name.startsWith(shown) || !description)
      unlike.push(`"${name}" (${description}) shows "${shown}"`);
  }
  assert.deepEqual(unlike, []);
  await page.close();
});

// The WebGL canvas as it shows the screen, a band of rows across its middle, against the
// window's taps written out here: its drawing buffer's size and the box's in device pixels, and
// the colour furthest from what the window would show.
function scaledAsTheWindow(page) {
  return page.evaluate(() => {
    function taps(picture, zoom, target) {
      const out = [];
      for (let d = 0; d < target; ++d) {
        const at = Math.max(0, (2 * d + 1) * picture * zoom - target);
        let whole = Math.floor(at / (2 * target));
        let share = Math.round(((at % (2 * target)) * 256) / (2 * target));
        if (share === 256) ++whole, share = 0;
        if (whole >= picture * zoom - 1) whole = picture * zoom - 1, share = 0;
        const edge = Math.floor((whole + 1) / zoom) !== Math.floor(whole / zoom);
        out.push({ from: Math.floor(whole / zoom), next: edge ? share : 0 });
      }
      return out;
    }
    const gl = qelPage.scaler.gl;
    qelPage.paint();
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight, rows = 24;
    const y0 = Math.floor(h / 2) - rows / 2;
    const shown = new Uint8Array(w * rows * 4);
    gl.readPixels(0, h - y0 - rows, w, rows, gl.RGBA, gl.UNSIGNED_BYTE, shown);
    const p = qelPage.picture;
    const pic = p.getContext('2d').getImageData(0, 0, p.width, p.height).data;
    const zoom = Math.max(1, Math.ceil(w / p.width - 1e-9));
    const across = taps(p.width, zoom, w), down = taps(p.height, zoom, h);
    const value = (x, y, c) => pic[(Math.min(y, p.height - 1) * p.width +
                                    Math.min(x, p.width - 1)) * 4 + c];
    let worst = 0, where = '';
    for (let r = 0; r < rows; ++r) {
      const ty = down[y0 + r];
      for (let x = 0; x < w; ++x) {
        const tx = across[x];
        for (let c = 0; c < 3; ++c) {
          const top = value(tx.from, ty.from, c) * (256 - tx.next) +
                      value(tx.from + 1, ty.from, c) * tx.next;
          const bottom = value(tx.from, ty.from + 1, c) * (256 - tx.next) +
                         value(tx.from + 1, ty.from + 1, c) * tx.next;
          const expected = (top * (256 - ty.next) + bottom * ty.next) / 65536;
          // Rows come bottom up from the drawing buffer.
          const got = shown[((rows - 1 - r) * w + x) * 4 + c];
          if (Math.abs(got - expected) > worst) {
            worst = Math.abs(got - expected);
            where = `(${x}, ${y0 + r}): ${got} for ${expected.toFixed(1)}`;
          }
        }
      }
    }
    const box = qelPage.canvas.getBoundingClientRect();
    return { w, h, box_w: Math.round(box.width * devicePixelRatio),
             box_h: Math.round(box.height * devicePixelRatio), worst, where };
  });
}

test('the canvas has every device pixel it is shown at, scaled as the window scales: nearest ' +
     'neighbour to the next whole multiple, then linear', async () => {
  const sizes = [{ width: 1300, height: 1050, deviceScaleFactor: 1 }, kPhone,
                 { width: 3840, height: 2160, deviceScaleFactor: 2 }];
  const page = await openPage(chromium, { webgl: '' }, { viewport: sizes[0] });
  for (const size of sizes) {
    await resize(page, size);
    const report = await scaledAsTheWindow(page);
    const what = `${size.width}x${size.height} at ${size.deviceScaleFactor}x`;
    assert.deepEqual([report.w, report.h], [report.box_w, report.box_h], what);
    assert.ok(report.worst <= 3, `${what}: ${report.where}`);
  }
  // The graphics processor taken away and given back, as a phone does to a page in the
  // background: the screen is shown again as it was.
  await resize(page, sizes[0]);
  await page.evaluate(async () => {
    const lose = qelPage.scaler.gl.getExtension('WEBGL_lose_context');
    const event = (name) =>
      new Promise((r) => qelPage.canvas.addEventListener(name, r, { once: true }));
    const lost = event('webglcontextlost');
    lose.loseContext();
    await lost;
    await new Promise((r) => setTimeout(r, 0));  // past the event, which lets it be given back
    const restored = event('webglcontextrestored');
    lose.restoreContext();
    await restored;
  });
  const report = await scaledAsTheWindow(page);
  assert.ok(report.worst <= 3, `given back: ${report.where}`);
  assert.deepEqual(page.problems, []);
  await page.close();
});
