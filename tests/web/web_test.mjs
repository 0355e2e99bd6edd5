// The web tier: the page built by script/web, served on 127.0.0.1, in one of the engines harness.mjs starts
// (chromium, firefox, webkit). `node web_test.mjs CASE [ENGINE]` runs one case of the table at the end in
// that engine (chromium unless told; CTest runs each as Web.<Engine>.CASE); a failure prints why and exits 1.
// The page is followed through its console (index.html?console). Each case says what input it needs
// (kNeeds); the harness gives it through the engine's driver or as real input into the engine's window.
//   MAZEWALK_SITE          build-web/, the page's folder
//   MAZEWALK_NODE_MODULES  where tests/web/install-driver put the drivers
//   MAZEWALK_SOURCE_DIR    the source tree (docs/start_view.png, tools/plot_trace)
//   MAZEWALK_PICTURE_DIFFERENCE  the suite's picture comparison (tests/web/picture_difference.cpp)
//   MAZEWALK_RASTERIZER    chromium's: swiftshader (the default) or llvmpipe (firefox and webkit draw with llvmpipe)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { request } from 'node:http';
import { spawn } from 'node:child_process';
import { mkdirSync, symlinkSync } from 'node:fs';
import { needsDisplay, openEngine, records } from './harness.mjs';

const env = (name) => {
  if (!process.env[name]) throw new Error(name + ' is not set');
  return process.env[name];
};
const site = env('MAZEWALK_SITE');
const source = env('MAZEWALK_SOURCE_DIR');
const engine = process.argv[3] || 'chromium';
const rasterizer = engine === 'chromium' ? process.env.MAZEWALK_RASTERIZER || 'swiftshader' : 'llvmpipe';
// A case's pictures and files, in the build tree (MAZEWALK_WEB_WORK) so that a failed case's are found beside
// its build and go with it, rather than piling up in the temporary folder; removed when the case passes.
const workRoot = process.env.MAZEWALK_WEB_WORK || tmpdir();
mkdirSync(workRoot, { recursive: true });
const work = mkdtempSync(path.join(workRoot, 'mazewalk-web-' + (process.argv[2] || 'case') + '-' + engine + '-'));

class Failure extends Error {}
// A case that could not reach what it checks here, said, and told to ctest as skipped (77).
class Skipped extends Error {}
function expect(condition, message) {
  if (!condition) throw new Failure(message);
}

// The program's constants the checks are stated in (camera.cpp, physics.cpp, ball.h).
const kWalkSpeed = 5;        // units per second
const kBallStart = { y: 5, v: 1 };
const kJumpSpeed = 8;       // units per second
const kJumpGravity = -20;   // units per second squared
const kSensitivity = 0.1;    // degrees per pixel of mouse motion
const kBackground = [51, 77, 77];  // the clear colour (0.2, 0.3, 0.3)

// Waits until the console holds `count` more records than it did at `from` records; returns all records.
async function waitRecords(page, count, from = records(page.lines).length) {
  let seen = page.lines.length;
  for (;;) {
    const all = records(page.lines);
    if (all.length >= from + count) return all;
    await page.waitLine(/^camera: $/, seen);
    seen = page.lines.length;
  }
}

// Holds a key for `frames` of the program's frames (keys are polled once a frame, not counted).
async function holdKey(page, key, frames) {
  await page.keyboard.down(key);
  await waitRecords(page, frames);
  await page.keyboard.up(key);
  return waitRecords(page, 2);  // the release seen
}

// A driver may hold the pointer lock for the page without the click a browser on a desktop waits for (the
// program asks only on a click): it is let go first where a test needs the page without it.
async function releasePointer(page) {
  // Let go again at every poll: a grant may still be on its way.
  await page.waitForFunction(() => {
    document.exitPointerLock();
    return document.pointerLockElement === null;
  });
}

// Takes the pointer for the walk with `click` (a click on the view), as a user does: again when the engine
// refuses the click's request. Firefox on a loaded machine sometimes does (a pointerlockerror, the document
// focused), and Chromium for a moment after the user's ESC let the pointer go. The page must then still say
// "click to walk" and raise no error; the next click comes ten of the walk's frames later. A click that
// brings neither the lock nor a refusal fails the wait, as do a lock let go at once and ten refusals.
async function takePointer(page, click) {
  await page.evaluate(() => {
    if (window.__mazewalkRefusals) return;
    window.__mazewalkRefusals = [0];
    document.addEventListener('pointerlockerror', () => ++window.__mazewalkRefusals[0]);
  });
  let refused = await page.evaluate(() => window.__mazewalkRefusals[0]);
  for (let tries = 1; ; ++tries) {
    await click();
    await page.waitForFunction((n) => document.pointerLockElement === document.getElementById('canvas') ||
                                      window.__mazewalkRefusals[0] > n, refused);
    const [taken, now] = await page.evaluate(() => [document.pointerLockElement === document.getElementById('canvas'),
                                                    window.__mazewalkRefusals[0]]);
    if (taken) return;
    expect(now > refused, 'the pointer was taken and let go at once');
    refused = now;
    expect(tries < 10, 'the engine refused the pointer to ' + tries + ' clicks');
    expect(await page.locator('#click').isVisible(), 'after a refused click the view does not say "click to walk"');
    expect(page.errors.length === 0, 'a refused click raised ' + JSON.stringify(page.errors));
    console.log('the engine refused the pointer to click ' + tries + ' (a pointerlockerror); a click again');
    await waitRecords(page, 10);
  }
}

// Turns the walk 90 degrees right, from the start view to looking along +x (900 pixels of mouse motion), where
// the corridor's right-hand side is the face's walls.
async function turnToTheFaceWalls(page) {
  await waitRecords(page, 2);
  await releasePointer(page);
  const box = await page.locator('#canvas').boundingBox();
  const x = box.x + 10, y = box.y + 300;
  await page.mouse.move(x, y);
  await takePointer(page, () => page.mouse.click(x, y));
  await waitRecords(page, 2);
  // The first motion with the pointer taken only primes, as the desktop's first cursor event does.
  for (let i = 1; i <= 46; ++i) {
    await page.mouse.move(x + 20 * i, y);
    await waitRecords(page, 1);
  }
  await waitRecords(page, 2);
}

// Looking along +x, the nearest face quad (cell (2, 2), its side at z = 1.5, x 1.5 to 2.5) has its diagonal
// from (700, 600) to (500, 200), where the start view's projection (aspect 4:3, 90 degrees) puts it: the
// point a share t of the way along it, in canvas pixels.
const kFaceQuadDiagonal = (t) => [Math.round(700 - 200 * t), Math.round(600 - 400 * t)];

async function canvasShot(page, name) {
  // The overlays hidden through the DOM: a style element added would be refused by a Content-Security-Policy.
  await page.evaluate(() => {
    for (const o of document.querySelectorAll('.overlay')) o.style.setProperty('display', 'none', 'important');
  });
  const file = path.join(work, name + '.png');
  const box = await page.locator('#canvas').boundingBox();
  await page.screenshot({ path: file, clip: { x: Math.round(box.x), y: Math.round(box.y), width: 800, height: 600 } });
  return file;
}

// Whether the pixel at (x, y) of a picture from pixels() is the clear colour, within 2 a channel.
function isClearAt(picture, x, y) {
  const k = (y * picture.width + x) * 4;
  return [0, 1, 2].every((c) => Math.abs(picture.rgba[k + c] - kBackground[c]) <= 2);
}

// The share of a picture, sampled every fourth pixel each way, that is the clear colour.
function clearShare(picture) {
  let clear = 0;
  for (let y = 0; y < picture.height; y += 4) for (let x = 0; x < picture.width; x += 4) clear += isClearAt(picture, x, y);
  return clear / ((picture.width / 4) * (picture.height / 4));
}

function pictureDifference(a, b) {
  const out = execFileSync(env('MAZEWALK_PICTURE_DIFFERENCE'), [a, b], { encoding: 'utf8' });
  const m = /mean=([\d.]+) far=([\d.]+)/.exec(out);
  expect(m, 'picture_difference printed ' + out);
  return { mean: Number(m[1]), far: Number(m[2]) };
}

// RGBA pixels of a PNG, decoded by ImageMagick (which the suite has) the same way whichever engine drew it.
// `browser` is unused: the pictures are decoded outside it.
async function pixels(browser, file) {
  const [width, height] = execFileSync('identify', ['-format', '%w %h', file + '[0]'], { encoding: 'utf8' }).split(' ').map(Number);
  const rgba = execFileSync('convert', [file + '[0]', '-depth', '8', 'rgba:-'], { maxBuffer: 64 << 20 });
  return { width, height, rgba };
}

async function downloadTrace(page) {
  return page.download(page.locator('a.download').last());
}

// The page in this run's engine, for the case being run: started visible on a private Xvfb where the
// engine needs a display or the case's needs (kNeeds) call for real input.
// `device`: a device Chromium emulates (Playwright's description of one: a touch screen, no mouse).
// `scale`: the screen's device pixels per CSS pixel; `url`: the page opened from there instead of this case's
// own server (a file:// URL).
// `blocked`: Chromium with no rasterizer it will run WebGL on (kRasterizers' none).
async function session(fn, { webgl2 = true, files = {}, init, device, scale, url, blocked } = {}) {
  const needs = kNeeds[name];
  const { page, browser, close } = await openEngine(engine, {
    nodeModules: env('MAZEWALK_NODE_MODULES'), site, files, init, webgl2, device, scale, url,
    rasterizer: blocked ? 'none' : rasterizer,
    visible: needsDisplay(engine, needs) });
  try {
    page.useInput(needs);
    try {
      await fn(page, browser);
    } catch (error) {
      // What the page said that the checks did not read: its uncaught errors and its console's last lines.
      console.error('the page\'s errors: ' + JSON.stringify(page.errors));
      console.error('its console\'s last lines: ' + JSON.stringify(page.lines.slice(-20)));
      if (page.engineOutput) console.error('the engine\'s last output:\n' + page.engineOutput());
      throw error;
    }
  } finally {
    await close();
  }
}

// The real pointer moved to the canvas's point (x, y) (page.real: xdotool into the engine's window).
async function pointAtCanvas(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  await page.real.move(box.x + x, box.y + y);
}

// The walk's heading in degrees (-90 at the start, along -z), from W held for 10 frames.
async function walkHeading(page) {
  const before = await waitRecords(page, 2);
  const recs = await holdKey(page, 'w', 10);
  const a = before[before.length - 1].camera, b = recs[recs.length - 1].camera;
  return Math.atan2(b[2] - a[2], b[0] - a[0]) * 180 / Math.PI;
}

// Exact key events as a keyboard gives them, code (the key's position), key (its letter in the layout) and
// keyCode each as told: DevTools' Input.dispatchKeyEvent, Chromium's (kNeeds' exactKeys). A DOM event made
// in the page would not do: it is untrusted, and it carries no keyCode.
async function sendKey(page, { code, key, keyCode }, down) {
  const cdp = page.cdp || (page.cdp = await page.context().newCDPSession(page));
  await cdp.send('Input.dispatchKeyEvent', down
    ? { type: 'keyDown', code, key, text: key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode }
    : { type: 'keyUp', code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
}

// The camera's move while `key` is held for 10 frames: [dx, dz].
async function moveWhileHeld(page, key) {
  const before = await waitRecords(page, 2);
  await sendKey(page, key, true);
  await waitRecords(page, 10);
  await sendKey(page, key, false);
  const recs = await waitRecords(page, 2);
  const a = before[before.length - 1].camera, b = recs[recs.length - 1].camera;
  return [b[0] - a[0], b[2] - a[2]];
}

// The page's texts whose contrast against what is behind them is under 4.5:1 (WCAG's AA level for text):
// [{ text, ratio }]. Behind the words over the canvas is the view, which may be any colour: they are
// measured over black and over white.
async function lowContrastTexts(page) {
  return page.evaluate(() => {
    const parse = (c) => {
      const v = c.match(/[\d.]+/g).map(Number);
      return [v[0], v[1], v[2], v.length > 3 ? v[3] : 1];
    };
    const over = (top, under) => [0, 1, 2].map((k) => top[k] * top[3] + under[k] * (1 - top[3])).concat(1);
    const luminance = (rgb) => {
      const f = (c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      return 0.2126 * f(rgb[0]) + 0.7152 * f(rgb[1]) + 0.0722 * f(rgb[2]);
    };
    const behind = (element) => {
      const layers = [];
      let onTheView = false;
      for (let e = element; e; e = e.parentElement) {
        const layer = parse(getComputedStyle(e).backgroundColor);
        layers.push(layer);
        if (layer[3] === 1) break;
        if (e.classList.contains('overlay')) { onTheView = true; break; }
      }
      const bases = onTheView ? [[0, 0, 0, 1], [255, 255, 255, 1]] : [[255, 255, 255, 1]];
      return bases.map((base) => layers.reduceRight((under, layer) => over(layer, under), base));
    };
    const low = [];
    for (const element of document.body.querySelectorAll('*')) {
      const text = [...element.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join('').trim();
      if (!text || !element.getClientRects().length || getComputedStyle(element).visibility !== 'visible') continue;
      if (element.closest('[hidden]')) continue;
      const colour = parse(getComputedStyle(element).color);
      for (const background of behind(element)) {
        const a = luminance(over(colour, background)), b = luminance(background);
        const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
        if (ratio < 4.5) low.push({ text: text.slice(0, 40), ratio: Number(ratio.toFixed(2)) });
      }
    }
    return low;
  });
}

// How the focused control shows its focus: null when it draws a ring (an outline 2 px wide or more) at a
// contrast of 3:1 or more (WCAG's AA level for a control's state) against the ended walk's overlay over any
// view (black, white); else what it draws. A keyboard user must see where the focus is.
async function unseenFocus(page) {
  return page.evaluate(() => {
    const parse = (c) => { const v = c.match(/[\d.]+/g).map(Number); return [v[0], v[1], v[2], v.length > 3 ? v[3] : 1]; };
    const over = (top, under) => [0, 1, 2].map((k) => top[k] * top[3] + under[k] * (1 - top[3])).concat(1);
    const luminance = (rgb) => {
      const f = (c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      return 0.2126 * f(rgb[0]) + 0.7152 * f(rgb[1]) + 0.0722 * f(rgb[2]);
    };
    const element = document.activeElement, style = getComputedStyle(element);
    const drawn = style.outlineStyle + ' ' + style.outlineWidth + ' ' + style.outlineColor;
    if (style.outlineStyle === 'none' || parseFloat(style.outlineWidth) < 2) return drawn;
    const overlay = parse(getComputedStyle(document.getElementById('ended')).backgroundColor);
    for (const view of [[0, 0, 0, 1], [255, 255, 255, 1]]) {
      const behind = over(overlay, view), a = luminance(over(parse(style.outlineColor), behind)), b = luminance(behind);
      if ((Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05) < 3) return drawn;
    }
    return null;
  });
}

const kRecordForm = /^(ball: \nx:-?\d+\.\d{6}\ny:-?\d+\.\d{6}\nz:-?\d+\.\d{6}\ncamera: \nx:-?\d+\.\d{6}\ny:-?\d+\.\d{6}\nz:-?\d+\.\d{6}\n)+$/;

const cases = {
  // The page as a user meets it, and its trace: every frame's record, the latest shown, and the download in
  // the desktop program's byte form, which tools/plot_trace reads.
  async LoadsAndTraces() {
    await session(async (page) => {
      expect(await page.title() === 'mazewalk', 'the title is ' + await page.title());
      expect(/W.*A.*S.*D.*SPACE.*H.*F.*ESC/s.test(await page.locator('#controls').textContent()), 'no controls line');
      const recs = await waitRecords(page, 30);
      await releasePointer(page);
      const hint = await page.locator('#click').waitFor({ state: 'visible', timeout: 5000 }).then(() => true, () => false);
      expect(hint, '"click to walk" is not shown without the pointer');
      expect(await page.locator('#click').textContent() === 'click to walk', 'the hint reads otherwise');
      const box = await page.locator('#canvas').boundingBox();
      expect(box.width === 800 && box.height === 600, 'the canvas is ' + box.width + 'x' + box.height);
      expect(recs[0].camera.join() === '1,0,1', 'the first record has the camera at ' + recs[0].camera);
      expect(recs[0].ball[0] === 1 && recs[0].ball[2] === 1 && recs[0].ball[1] < kBallStart.y + 0.06,
             'the first record has the ball at ' + recs[0].ball);
      const shown = await page.locator('#positions').textContent();
      expect(/^frame \d+\nball: +x 1\.000000 +y -?\d+\.\d{6} +z 1\.000000\ncamera: x 1\.000000 +y 0\.000000 +z 1\.000000$/.test(shown),
             'the page shows ' + JSON.stringify(shown));

      const trace = await downloadTrace(page);
      expect(kRecordForm.test(trace), 'the download is not records in the desktop form: ' + JSON.stringify(trace.slice(0, 200)));
      const frames = trace.split('ball: ').length - 1;
      const first = page.lines.indexOf('ball: ');
      const echoed = page.lines.slice(first, first + 8 * frames).join('\n') + '\n';
      expect(trace === echoed, 'the download differs from the lines the program printed');
      expect(frames >= 30, 'the download holds ' + frames + ' frames');
      const file = path.join(work, 'trace.txt');
      writeFileSync(file, trace, 'latin1');
      execFileSync(path.join(source, 'tools/plot_trace'), ['--height', path.join(work, 'h.png'),
                                        '--path', path.join(work, 'p.png'), file], { cwd: work, stdio: 'pipe' });
      expect(existsSync(path.join(work, 'h.png')) && existsSync(path.join(work, 'p.png')), 'plot_trace drew nothing');
    });
  },

  // The start view against the desktop's picture (llvmpipe under Xvfb). Another rasterizer samples the
  // textures' mipmaps and the edges a little differently; the tolerance is set from what was measured.
  async StartViewMatchesTheReference() {
    await session(async (page) => {
      await waitRecords(page, 30);
      const shot = await canvasShot(page, 'start_view');
      const d = pictureDifference(shot, path.join(source, 'docs/start_view.png'));
      console.log('start view against docs/start_view.png on ' + rasterizer + ': mean ' + d.mean + ', far ' + d.far);
      expect(d.mean < kStartViewMean && d.far < kStartViewFar,
             'the start view is ' + d.mean + ' (mean) and ' + d.far + ' (share far) off the reference; kept as ' + shot);
    });
  },

  // W held: the eye walks along -z at 5 units a second of the program's own frame time. A frame's record is
  // written within the frame, microseconds after the frame's time stamp, so the page's clock as each record
  // arrives (its console.log, stamped by the test) times the frames as the program's clock does; on a loaded
  // machine a stamp may come a few milliseconds late, hence 1% over the 30 frames (4.9 units a second fails).
  async HeldWWalksFiveUnitsASecond() {
    await session(async (page) => {
      await waitRecords(page, 2);
      // 90 frames (some 1.5 s): a record's stamp may come some milliseconds after its frame's own time on a
      // loaded machine, which over half a second alone would be more than the 1% asked.
      await holdKey(page, 'w', 90);
      const stamped = await page.evaluate(() => window.mazewalkStamped);
      const lines = stamped.map(([text]) => text);
      const recs = records(lines).map((r) => ({ ...r, at: stamped[r.at][1] / 1000 }));
      const moving = recs.filter((r, k) => k > 0 && r.camera[2] !== recs[k - 1].camera[2]);
      expect(moving.length >= 20, 'only ' + moving.length + ' frames walked');
      for (const r of moving) expect(Math.abs(r.camera[0] - 1) < 1e-6, 'the walk left x = 1: ' + r.camera);
      // From the end of the first frame that walked to the end of the last: the frames between walked whole.
      const a = moving[0], b = moving[moving.length - 1];
      const speed = -(b.camera[2] - a.camera[2]) / (b.at - a.at);
      console.log('walked at ' + speed + ' units a second over ' + (moving.length - 1) + ' frames');
      expect(Math.abs(speed - kWalkSpeed) < 0.05,
             'walked at ' + speed + ' units a second, not ' + kWalkSpeed + ' (MovementSpeed, src/camera/camera.cpp)');
    }, { init: `window.mazewalkStamped = [];
                { const log = console.log;
                  console.log = (...a) => { window.mazewalkStamped.push([String(a[0]), performance.now()]); log(...a); }; }` });
  },

  // A click gives the page the pointer; then, after a first motion that primes, 200 pixels of motion to the
  // right turn the walk 20 degrees.
  async ClickThenMouseTurnsTheWalk() {
    await session(async (page) => {
      await waitRecords(page, 2);
      const box = await page.locator('#canvas').boundingBox();
      const x = box.x + 400, y = box.y + 300;
      await releasePointer(page);
      await page.mouse.move(x, y);
      await takePointer(page, () => page.mouse.click(x, y));
      // The page hears of the lock in an event of its own, just after the lock itself.
      const hidden = await page.locator('#click').waitFor({ state: 'hidden', timeout: 5000 }).then(() => true, () => false);
      expect(hidden, '"click to walk" still shown with the pointer locked');
      await waitRecords(page, 2);
      // The first motion with the pointer taken only primes: ten moves of 20 pixels follow it.
      for (let i = 1; i <= 11; ++i) {
        await page.mouse.move(x + 20 * i, y);
        await waitRecords(page, 1);
      }
      const before = await waitRecords(page, 2);
      const recs = await holdKey(page, 'w', 10);
      const a = before[before.length - 1].camera, b = recs[recs.length - 1].camera;
      const heading = Math.atan2(b[2] - a[2], b[0] - a[0]) * 180 / Math.PI;
      expect(Math.abs(heading - (-90 + 200 * kSensitivity)) < 0.01, 'the walk heads ' + heading + ' degrees');
    });
  },

  // Ten notches away from the user narrow the view from 90 to 80 degrees; the picture then is the start view
  // scaled about its centre by tan(45°) / tan(40°). The scale that fits best is found, and the view's angle
  // from it. Ten notches back widen it to 90 again.
  async TheWheelZoomsOneDegreeANotch() {
    // The notches the page has been given, counted as it counts them (wheelDeltaY / 120): on a loaded machine
    // a real notch may reach the page some frames after xdotool sent it, and a picture taken two frames after
    // the last was sent once showed the view a few notches short.
    const notches = async (page, count) => {
      await page.waitForFunction((n) => window.mazewalkNotches === n, count, { timeout: 60000 }).catch(() => {});
      const given = await page.evaluate(() => window.mazewalkNotches);
      expect(given === count, 'the page was given ' + given + ' notches in all, not ' + count + ', in a minute');
    };
    await session(async (page, browser) => {
      await waitRecords(page, 10);
      const start = await canvasShot(page, 'fov90');
      const box = await page.locator('#canvas').boundingBox();
      await page.mouse.move(box.x + 400, box.y + 300);
      for (let i = 0; i < 10; ++i) {
        await page.mouse.wheel(0, -120);  // a real notch away from the user (kNeeds: wheelNotch)
        await waitRecords(page, 1);
      }
      await notches(page, 10);
      await waitRecords(page, 2);
      const zoomed = await canvasShot(page, 'fov80');
      const fov = await fittedFov(browser, start, zoomed);
      console.log('ten notches in: ' + fov.toFixed(3) + ' degrees');
      expect(Math.abs(fov - 80) < 0.25, 'ten notches in gave a view of ' + fov + ' degrees, not 80');
      for (let i = 0; i < 10; ++i) {
        await page.mouse.wheel(0, 120);
        await waitRecords(page, 1);
      }
      await notches(page, 0);
      await waitRecords(page, 2);
      const back = pictureDifference(await canvasShot(page, 'fov90again'), start);
      expect(back.mean < 0.5, 'ten notches back did not give the start view again: ' + JSON.stringify(back));
    }, { init: `window.mazewalkNotches = 0;
                addEventListener('wheel', (e) => { window.mazewalkNotches += (e.wheelDeltaY || 0) / 120; }, true);` });
  },

  // SPACE: a jump. A key is polled, not counted: every frame that sees SPACE down starts the jump again at
  // JumpSpeed (8 units a second), and a driver may send the key up frames late (Firefox's and WebKit's do on a
  // loaded machine). So the rise is measured from the last frame that saw SPACE down: the page handles a key
  // between frames, so the frames whose records it wrote before it handled the key up saw SPACE down, and
  // none after. From there the eye rises as a body thrown up at kJumpSpeed under kJumpGravity, whose peak is
  // kJumpSpeed^2 / (2 |kJumpGravity|) = 1.6 units above it. The frames' steps (speed first, then height) keep
  // every frame's height under that parabola's at its time, so the rise never passes 1.6 whatever the frames
  // (a jump speed of 8.5 rises some 1.73 at 60 frames a second); they fall short of it by |kJumpGravity| / 2
  // times the sum of the steps squared up to the top, at most half the longest frame's climb at kJumpSpeed,
  // and the last frame before the top is up to a frame's time from it, |kJumpGravity| / 2 times that time
  // squared lower (1.53 at 60 frames a second, all told). The rise is timed by nothing, so a loaded
  // machine's late key up or late stamps cannot move it; only the lower bound is given by the longest frame,
  // by the page's clock as each record arrives (as HeldWWalksFiveUnitsASecond times the walk). The flight
  // after the last frame that saw SPACE down is a parabola of kJumpGravity (-20), which a least-squares fit
  // of its records' heights over their times gives back.
  async SpaceJumps() {
    await session(async (page) => {
      await waitRecords(page, 2);
      // SPACE held until the page has written a whole record (eight lines) after it handled the key down, so
      // that a frame saw it down however late the driver's key down came.
      await page.keyboard.down(' ');
      await page.waitForFunction(() => window.mazewalkSpace[0] !== null &&
                                       window.mazewalkStamped.length >= window.mazewalkSpace[0] + 8);
      await page.keyboard.up(' ');
      let recs = await waitRecords(page, 5);
      while (recs[recs.length - 1].camera[1] > 0) recs = await waitRecords(page, 5);
      const stamped = await page.evaluate(() => window.mazewalkStamped);
      const [pressed, released] = await page.evaluate(() => window.mazewalkSpace);
      const timed = records(stamped.map(([text]) => text)).map((r) => ({ ...r, at: stamped[r.at][1] / 1000, line: r.at }));
      const held = timed.filter((r) => r.line >= pressed && r.line < released);
      expect(held.length > 0 && released !== null, 'no frame saw SPACE down');
      const last = timed.indexOf(held[held.length - 1]);
      const down = timed.findIndex((r, k) => k > last && r.camera[1] === 0);
      expect(down > last + 1, 'SPACE started no jump that landed');
      let top = last, step = 0;
      for (let k = last + 1; k <= down; ++k) {
        if (timed[k].camera[1] > timed[top].camera[1]) top = k;
        step = Math.max(step, timed[k].at - timed[k - 1].at);
      }
      const rise = timed[top].camera[1] - timed[last].camera[1];
      const peakRise = kJumpSpeed * kJumpSpeed / (2 * -kJumpGravity);
      const least = peakRise + 0.5 * kJumpGravity * step * (kJumpSpeed / -kJumpGravity + step);
      // y = a + b t + c t^2 over the flight, from the last frame that saw SPACE down to the last one in the
      // air (the landing is clamped to the ground): the gravity is 2c. The whole flight, not the fall alone:
      // a loaded machine's page may draw ten frames a second, four in the fall.
      const falling = timed.slice(last, down).map((r) => [r.at - timed[last].at, r.camera[1]]);
      expect(falling.length >= 5, 'only ' + falling.length + ' frames of the flight');
      const sums = Array(5).fill(0), ySums = Array(3).fill(0);
      for (const [t, y] of falling) {
        for (let p = 0; p < 5; ++p) sums[p] += t ** p;
        for (let p = 0; p < 3; ++p) ySums[p] += y * t ** p;
      }
      const m = [0, 1, 2].map((i) => [sums[i], sums[i + 1], sums[i + 2], ySums[i]]);
      for (let i = 0; i < 3; ++i) {  // Gauss-Jordan elimination of the 3 x 3 normal equations
        for (let j = 0; j < 3; ++j) {
          if (j === i) continue;
          const f = m[j][i] / m[i][i];
          for (let k = i; k < 4; ++k) m[j][k] -= f * m[i][k];
        }
      }
      const gravity = 2 * m[2][3] / m[2][2];
      console.log('the jump: ' + held.length + ' frames saw SPACE down, the last at ' + timed[last].camera[1] +
                  '; rose ' + rise + ' from there (at least ' + least + ', at most ' + peakRise + '), fell under ' +
                  gravity + ' units/s^2 (frames up to ' + step + ' s)');
      expect(rise > least && rise <= peakRise,
             'the jump rose ' + rise + ' from the last frame that saw SPACE down, not ' + least + ' to ' + peakRise +
             ' (jump speed ' + kJumpSpeed + ', gravity ' + kJumpGravity + '; frames up to ' + step + ' s)');
      // A stamp may come some milliseconds late: 10% (-18 to -22) holds on a loaded machine.
      expect(Math.abs(gravity - kJumpGravity) < 0.1 * -kJumpGravity,
             'the flight to ' + timed[top].camera[1] + ' was under ' + gravity + ' units/s^2, not ' + kJumpGravity +
             ' (gravity)');
    }, { init: `window.mazewalkStamped = [];
                // How many console lines the page had written as it handled SPACE down and up.
                window.mazewalkSpace = [null, null];
                addEventListener('keydown', (e) => { if (e.code === 'Space' && !e.repeat) window.mazewalkSpace[0] = window.mazewalkStamped.length; }, true);
                addEventListener('keyup', (e) => { if (e.code === 'Space') window.mazewalkSpace[1] = window.mazewalkStamped.length; }, true);
                { const log = console.log;
                  console.log = (...a) => { window.mazewalkStamped.push([String(a[0]), performance.now()]); log(...a); }; }` });
  },

  // H: the wire-frame, every triangle's edges, so the crate ahead shows its diagonal (the edge its two
  // triangles share) on the clear colour; F: filled again, the start view.
  async HDrawsWireFrameAndFFills() {
    await session(async (page, browser) => {
      await waitRecords(page, 10);
      const filled = await canvasShot(page, 'filled');
      await holdKey(page, 'h', 2);
      const wire = await pixels(browser, await canvasShot(page, 'wire'));
      const share = clearShare(wire);
      expect(share > 0.5, 'the wire-frame shows the clear colour on ' + share + ' of the picture');
      // The crate ahead spans x 100..700: its diagonal runs from its bottom-left corner to its top-right.
      let onDiagonal = 0, samples = 0;
      for (let x = 120; x <= 680; x += 8) {
        samples += 1;
        const y = 700 - x;
        let line = false;
        for (let d = -2; d <= 2 && !line; ++d) line = !isClearAt(wire, x, y + d);
        onDiagonal += line;
      }
      expect(onDiagonal === samples, 'the crate\'s diagonal is drawn at ' + onDiagonal + ' of ' + samples + ' points');
      await holdKey(page, 'f', 2);
      const again = pictureDifference(await canvasShot(page, 'filled-again'), filled);
      expect(again.mean < 0.5, 'F did not fill again: ' + JSON.stringify(again));
    });
  },

  // Turned to look along +x (900 pixels of motion: 90 degrees), the corridor's right-hand side is the face's
  // walls: filled, some of the picture (2% measured) is the face image's commonest opaque colour (its rim); in
  // wire-frame most of the picture is the clear colour, and the nearest face quad shows its diagonal where
  // kFaceQuadDiagonal puts it.
  async TheFaceWallsShowTheFace() {
    await session(async (page, browser) => {
      await turnToTheFaceWalls(page);
      const face = await pixels(browser, path.join(site, 'awesomeface.png'));
      const counts = new Map();
      for (let k = 0; k < face.rgba.length; k += 4) {
        if (face.rgba[k + 3] !== 255) continue;  // the browser's decode keeps no colour where alpha is 0
        const key = Array.from(face.rgba.subarray(k, k + 3)).join();
        counts.set(key, (counts.get(key) || 0) + 1);
      }
      const common = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
      const filled = await pixels(browser, await canvasShot(page, 'facing-x'));
      let near = 0;
      for (let k = 0; k < filled.rgba.length; k += 4) {
        near += [0, 1, 2].every((c) => Math.abs(filled.rgba[k + c] - common[c]) <= 12);
      }
      const share = near / (filled.width * filled.height);
      console.log('the face\'s colour ' + common + ' covers ' + share + ' of the view along +x');
      expect(share > 0.01, 'the face\'s colour ' + common + ' covers ' + share + ' of the view along +x');

      await holdKey(page, 'h', 2);
      const wire = await pixels(browser, await canvasShot(page, 'facing-x-wire'));
      // Walls left filled would cover the picture: most of it must be the clear colour between the lines.
      const clear = clearShare(wire);
      console.log('the wire-frame along +x is the clear colour on ' + clear + ' of the picture');
      expect(clear > 0.5, 'the wire-frame along +x shows the clear colour on ' + clear + ' of the picture');
      let onDiagonal = 0, samples = 0;
      for (let t = 0.05; t <= 0.95; t += 0.02) {
        samples += 1;
        const [px, py] = kFaceQuadDiagonal(t);
        let line = false;
        for (let d = -2; d <= 2 && !line; ++d) line = !isClearAt(wire, px + d, py) || !isClearAt(wire, px, py + d);
        onDiagonal += line;
      }
      expect(onDiagonal === samples, 'the face quad\'s diagonal is drawn at ' + onDiagonal + ' of ' + samples + ' points');
    });
  },

  // ESC ends the walk as it ends the desktop program: no frame after it, exit status 0, the pointer let go,
  // and the page says so and offers the trace and a new walk, with the focus shown on "Walk again".
  async EscEndsTheWalk() {
    await session(async (page) => {
      await waitRecords(page, 2);
      const box = await page.locator('#canvas').boundingBox();
      await takePointer(page, () => page.mouse.click(box.x + 400, box.y + 300));
      await page.keyboard.down('Escape');
      const end = await page.waitLine(/^mazewalk: exit status/);
      await page.keyboard.up('Escape');
      expect(page.lines[end] === 'mazewalk: exit status 0', page.lines[end]);
      const frames = records(page.lines).length;
      await page.waitForTimeout(500);  // a frame would have come in this time: the page ran some 30 before
      expect(records(page.lines).length === frames, 'frames went on after ESC');
      expect(await page.evaluate(() => document.pointerLockElement === null), 'the pointer is still locked');
      const text = await page.locator('#ended').textContent();
      expect(/walk has ended/.test(text) && /Download the trace/.test(text) && /Walk again/.test(text),
             'the page says ' + JSON.stringify(text));
      // The focus goes to "Walk again", and a user who clicked the view and pressed ESC must see it there.
      expect(await page.evaluate(() => document.activeElement.id) === 'again', 'the end does not focus "Walk again"');
      const unseen = await unseenFocus(page);
      expect(unseen === null, '"Walk again" has the focus and shows none (its outline: ' + unseen + ')');
      const trace = await downloadTrace(page);
      expect(kRecordForm.test(trace) && trace.split('ball: ').length - 1 === frames, 'the trace after ESC is not whole');
      await page.locator('#again').click();
      await page.waitLine(/^ball: $/, page.lines.length);
      expect(await page.locator('#ended').isHidden(), 'a new walk still shows the end');
    });
  },

  // Without WebGL 2 the walk cannot start, as the desktop's cannot without GL 3.3; the page says so, offers
  // no control that cannot work, and raises no error (in WebKit with WebGL off, emscripten's context code
  // would throw a ReferenceError).
  async NoWebGL2GetsTheMessage() {
    await session(async (page) => {
      await page.waitLine(/^mazewalk: not started: no WebGL 2$/);
      const text = await page.locator('#ended-text').textContent();
      expect(await page.locator('#ended').isVisible() && /no WebGL 2/.test(text), 'the page says ' + JSON.stringify(text));
      expect(!page.lines.includes('ball: '), 'a walk started without WebGL 2');
      expect(page.errors.length === 0, 'the page raised ' + JSON.stringify(page.errors));
      // Nothing that cannot work: no trace to download, no new walk that would come back here, no "Loading…".
      const shown = await page.locator('#again, a.download, #positions').evaluateAll((all) =>
        all.filter((e) => e.getClientRects().length > 0).map((e) => e.id || e.textContent));
      expect(shown.length === 0, 'shown without WebGL 2: ' + JSON.stringify(shown));
      expect(!/Loading/.test(await page.evaluate(() => document.body.innerText)), 'the page says "Loading…"');
    }, { webgl2: false });
  },

  // Where Chromium will not run WebGL on the machine's graphics (here: no GPU and no software rasterizer,
  // as where it blocks the GPU's driver), the message says so and names the setting that overrides it.
  async AGraphicsDriverTheEngineBlocksIsNamed() {
    if (engine !== 'chromium') throw new Error('only Chromium can be started here with WebGL refused for the graphics');
    await session(async (page) => {
      await page.waitLine(/^mazewalk: not started: no WebGL 2$/);
      const text = await page.locator('#ended-text').textContent();
      expect(/no WebGL 2/.test(text) && /blocks/.test(text) && /ignore-gpu-blocklist/.test(text),
             'the page says ' + JSON.stringify(text));
      expect(page.errors.length === 0, 'the page raised ' + JSON.stringify(page.errors));
    }, { blocked: true });
  },

  // An image the site lacks, or one that does not decode: "Failed to load texture", that texture black, and
  // the walk goes on. Black where it would show: along the nearest face quad's diagonal looking along +x, or
  // the start view's crate walls (all of it but the edges' blend; the ball is not in view).
  async AMissingOrBrokenImageIsReported() {
    const isBlack = (rgba, k) => rgba[k] <= 2 && rgba[k + 1] <= 2 && rgba[k + 2] <= 2;
    const faceWallsBlack = async (page, browser) => {
      await turnToTheFaceWalls(page);
      const shot = await pixels(browser, await canvasShot(page, 'no-face'));
      const off = [];
      for (let i = 2; i <= 18; ++i) {
        const [px, py] = kFaceQuadDiagonal(i / 20);
        if (!isBlack(shot.rgba, (py * shot.width + px) * 4)) off.push([px, py]);
      }
      return off.length === 0 || 'the face walls are not black at ' + JSON.stringify(off);
    };
    const crateWallsBlack = async (page, browser) => {
      const shot = await pixels(browser, await canvasShot(page, 'no-crate'));
      let black = 0;
      for (let k = 0; k < shot.rgba.length; k += 4) black += isBlack(shot.rgba, k);
      const share = black / (shot.width * shot.height);
      return share > 0.95 || 'the start view is black on only ' + share + ' of the picture';
    };
    for (const [name, files, blackWhereItShows] of [
      ['the face missing', { 'awesomeface.png': null }, faceWallsBlack],
      ['the crate not an image', { 'container.jpg': Buffer.from('not a picture') }, crateWallsBlack]]) {
      await session(async (page, browser) => {
        await waitRecords(page, 5);
        expect(page.lines.filter((l) => l === 'Failed to load texture').length === 1, name + ': ' +
               JSON.stringify(page.lines.slice(0, 3)));
        expect(/Failed to load texture/.test(await page.locator('#messages').textContent()), name + ': not on the page');
        const trace = await downloadTrace(page);
        expect(trace.startsWith('Failed to load texture\nball: \n'), name + ': the download starts ' +
               JSON.stringify(trace.slice(0, 40)));
        const black = await blackWhereItShows(page, browser);  // last: its picture hides the page's overlays
        expect(black === true, name + ': ' + black);
      }, { files });
    }
  },

  // The site carries the project's licence and the notices of what the page's code holds, and the page links
  // to each: every licences/ file is linked from the page and served, the project's is LICENSE word for word,
  // and each part the program is built from is named with its licence and its holders' text.
  async TheSiteCarriesItsLicences() {
    await session(async (page) => {
      const links = await page.locator('footer a').evaluateAll((as) => as.map((a) => a.getAttribute('href')));
      const served = {};
      for (const link of links) {
        const response = await page.request.get(new URL(link, page.url()).href);
        expect(response.status() === 200, link + ' is ' + response.status());
        served[link] = await response.text();
        expect(served[link].length > 0, link + ' is empty');
      }
      const onSite = readdirSync(path.join(site, 'licenses')).map((f) => 'licenses/' + f).sort();
      expect(JSON.stringify([...new Set(links)].sort()) === JSON.stringify(onSite),
             'the page links ' + JSON.stringify(links) + ', the site has ' + JSON.stringify(onSite));
      expect(served['licenses/mazewalk.txt'] === readFileSync(path.join(source, 'LICENSE'), 'utf8'),
             'licenses/mazewalk.txt is not LICENSE');
      const notices = served['licenses/notices.txt'] || '';
      for (const [part, words, file, holders] of [
        ['mazewalk', /MIT/, 'mazewalk.txt', /the mazewalk developers/],
        ['glad', /WTFPL or CC0-1\.0.*Apache-2\.0/s, 'python3-glad.txt', /David Herberth/],
        ['glm', /MIT/, 'libglm-dev.txt', /G-Truc Creation/],
        ['stb_image', /Public domain, or MIT/, 'libstb-dev.txt', /Sean Barrett[\s\S]*public-domain or Expat/],
        ['Emscripten', /MIT licence or the University of Illinois\/NCSA/, 'emscripten.txt',
         /The Emscripten Authors[\s\S]*glfw/i],
      ]) {
        const paragraph = notices.split('\n\n').find((p) => p.includes(part) && words.test(p));
        expect(paragraph && paragraph.includes(file), 'the notices give ' + part + ' no paragraph with its licence and ' + file);
        expect(holders.test(served['licenses/' + file] || ''), 'licenses/' + file + ' does not name ' + holders);
      }
      for (const text of ['Apache-2.0', 'CC0-1.0']) {
        expect(notices.includes(text + '.txt') && /licen[cs]e/i.test(served['licenses/' + text + '.txt'] || ''),
               'no text of ' + text);
      }
    });
  },

  // Past its bound the page keeps no more of the trace: the download ends on the last whole record that
  // fitted, and the page says so. (The bound is made small here; the page's own is 64 MiB.)
  async PastTheBoundNothingMoreIsKept() {
    const bound = 1000;
    await session(async (page) => {
      await waitRecords(page, 20);
      const trace = await downloadTrace(page);
      expect(kRecordForm.test(trace), 'the bounded download is not whole records');
      const length = Buffer.byteLength(trace, 'latin1');
      expect(length <= bound && length > bound - 200, 'the bounded download holds ' + length + ' bytes');
      const first = page.lines.indexOf('ball: ');
      const frames = trace.split('ball: ').length - 1;
      expect(trace === page.lines.slice(first, first + 8 * frames).join('\n') + '\n', 'the bounded download is not the trace\'s start');
      expect(/reached its bound of 1000 bytes/.test(await page.locator('#messages').textContent()), 'the page does not say');
    }, { init: 'window.mazewalkTraceBound = ' + bound });
  },

  // Only the walk's pointer turns the view. Before the first click, motion over the canvas turns nothing;
  // with the pointer taken, the first motion primes and 200 pixels turn 20 degrees; freed again (as ESC or
  // the browser frees it), motion turns nothing and the view keeps the turn, with no snap back; taken again,
  // the walk turns on from where it is.
  async OnlyTheWalksPointerTurnsTheView() {
    await session(async (page) => {
      await waitRecords(page, 2);
      await releasePointer(page);
      const box = await page.locator('#canvas').boundingBox();
      const x = box.x + 400, y = box.y + 300;
      const sweep = async (from, steps) => {
        for (let i = 0; i <= steps; ++i) {
          await page.mouse.move(from + 20 * i, y + (i % 2));
          await waitRecords(page, 1);
        }
      };
      const take = async () => {
        await takePointer(page, () => page.mouse.click(x, y));
        await sweep(x + 20, 10);  // the first motion (20 pixels) primes; 200 pixels after it
      };
      await sweep(x - 300, 15);
      for (const [when, expected] of [['before the first click', -90], ['taken', -70], ['freed', -70],
                                      ['taken again', -50]]) {
        if (when.startsWith('taken')) await take();
        if (when === 'freed') {
          await releasePointer(page);
          await sweep(x - 150, 15);
        }
        const heading = await walkHeading(page);
        expect(Math.abs(heading - expected) < 0.01, when + ': the walk heads ' + heading + ' degrees, not ' + expected);
      }
    });
  },

  // Keys by position, as the desktop's GLFW reads them: the key at W's place walks whatever letter the layout
  // puts there (AZERTY's Z), and the key marked W elsewhere does nothing. Exact events: code, key, keyCode.
  async KeysAreReadByPosition() {
    await session(async (page) => {
      await waitRecords(page, 2);
      for (const [what, key, expected] of [
        ['AZERTY\'s Z, at W\'s place', { code: 'KeyW', key: 'z', keyCode: 90 }, [0, -1]],
        ['AZERTY\'s W, at Z\'s place', { code: 'KeyZ', key: 'w', keyCode: 87 }, [0, 0]],
        ['AZERTY\'s Q, at A\'s place', { code: 'KeyA', key: 'q', keyCode: 81 }, [-1, 0]],
        ['AZERTY\'s A, at Q\'s place', { code: 'KeyQ', key: 'a', keyCode: 65 }, [0, 0]],
      ]) {
        const [dx, dz] = await moveWhileHeld(page, key);
        const went = [Math.sign(Math.round(dx * 1000)), Math.sign(Math.round(dz * 1000))];
        expect(went.join() === expected.join(), what + ' moved the camera by ' + [dx, dz]);
      }
    });
  },

  // A touchpad's smooth scroll zooms in proportion to the distance: 24 events of 10 pixels (as a touchpad
  // gives them, wheelDeltaY three times the distance where the engine takes it) are 240 pixels, 2.4 degrees,
  // where a degree an event would be 24.
  async ASmoothScrollZoomsInProportion() {
    await session(async (page, browser) => {
      await waitRecords(page, 10);
      const start = await canvasShot(page, 'smooth-fov90');
      for (let i = 0; i < 24; ++i) {
        await page.evaluate(() => document.getElementById('canvas').dispatchEvent(new WheelEvent('wheel',
          { deltaY: -10, deltaMode: 0, wheelDeltaY: 30, bubbles: true, cancelable: true })));
        await waitRecords(page, 1);
      }
      await waitRecords(page, 2);
      const fov = await fittedFov(browser, start, await canvasShot(page, 'smooth-zoomed'));
      console.log('240 pixels of smooth scroll: ' + fov.toFixed(3) + ' degrees');
      expect(Math.abs(fov - 87.6) < 0.25, '240 pixels of smooth scroll gave a view of ' + fov + ' degrees, not 87.6');
    });
  },

  // From the page's load to the end of a walk and into a new one, no page error (the pointer is asked for
  // only on a click), and the page is used from the keyboard: Tab during the walk leaves the focus on the
  // view; at the end "Walk again" has the focus, Shift+Tab reaches the download, Enter downloads, SPACE walks again.
  async AWalkAndANewOneByKeyboardRaiseNoError() {
    await session(async (page) => {
      await waitRecords(page, 2);
      const box = await page.locator('#canvas').boundingBox();
      await takePointer(page, () => page.mouse.click(box.x + 400, box.y + 300));
      await holdKey(page, 'w', 5);
      const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
      await page.keyboard.press('Tab');  // the walk's own: WhileTheWalkHoldsThePointerKeysGoToTheWalk
      expect(await focused() === 'canvas', 'Tab during the walk reaches ' + JSON.stringify(await focused()));
      await page.keyboard.down('Escape');
      await page.waitLine(/^mazewalk: exit status/);
      await page.keyboard.up('Escape');
      expect(await focused() === 'again', 'the end gives the focus to ' + JSON.stringify(await focused()));
      await page.keyboard.press('Shift+Tab');
      expect(await focused() === 'Download the trace', 'Shift+Tab from "Walk again" reaches ' + await focused());
      expect(kRecordForm.test(await page.download(() => page.keyboard.press('Enter'))), 'Enter did not download the trace');
      await page.keyboard.press('Tab');
      expect(await focused() === 'again', 'Tab did not come back to "Walk again"');
      const from = page.lines.length;
      await page.keyboard.press(' ');
      await page.waitLine(/^ball: $/, from);
      await waitRecords(page, 5);
      expect(page.errors.length === 0, 'the page raised ' + JSON.stringify(page.errors));
    });
  },

  // Every text and control, the words over the view included, at a contrast of 4.5:1 or more: while the
  // walk waits for its click, and after its end.
  async EveryTextIsReadable() {
    await session(async (page) => {
      await waitRecords(page, 2);
      await releasePointer(page);
      await page.locator('#click').waitFor({ state: 'visible' });
      const waiting = await lowContrastTexts(page);
      expect(waiting.length === 0, 'before the click, texts under 4.5:1: ' + JSON.stringify(waiting));
      await page.keyboard.down('Escape');
      await page.waitLine(/^mazewalk: exit status/);
      await page.keyboard.up('Escape');
      const ended = await lowContrastTexts(page);
      expect(ended.length === 0, 'after the end, texts under 4.5:1: ' + JSON.stringify(ended));
    });
  },

  // The Content-Security-Policy: the walk and the download go without a violation, and the policy is
  // enforced (an inline script added to the page is refused; DevTools' own evaluation is above the policy).
  async TheContentSecurityPolicyHolds() {
    await session(async (page) => {
      await waitRecords(page, 10);
      await downloadTrace(page);
      const seen = await page.evaluate(() => window.mazewalkViolations.slice());
      expect(seen.length === 0, 'the walk met the policy: ' + JSON.stringify(seen));
      const ran = await page.evaluate(() => {
        const script = document.createElement('script');
        script.textContent = 'window.mazewalkInlineRan = true;';
        document.head.appendChild(script);
        return window.mazewalkInlineRan === true;
      });
      await page.waitForFunction(() => window.mazewalkViolations.length > 0, null, { timeout: 5000 }).catch(() => {});
      const after = await page.evaluate(() => window.mazewalkViolations.slice());
      expect(!ran && after.length === 1 && /^script-src/.test(after[0]),
             'an inline script ' + (ran ? 'ran' : 'did not run') + '; violations: ' + JSON.stringify(after));
    }, { init: `window.mazewalkViolations = [];
                document.addEventListener('securitypolicyviolation',
                  (e) => window.mazewalkViolations.push(e.violatedDirective + ' ' + e.blockedURI));` });
  },

  // On a phone (Chromium's Pixel 7: a touch screen, no mouse) the page says plainly that the walk needs a
  // keyboard and a mouse, in text that reads without zooming; the view still shows, and a tap takes no
  // pointer and raises no error.
  async ATouchDeviceIsToldWhatTheWalkNeeds() {
    const require = createRequire(path.join(path.resolve(env('MAZEWALK_NODE_MODULES')), 'index.js'));
    const device = require('playwright-core').devices['Pixel 7'];
    await session(async (page) => {
      await waitRecords(page, 5);
      const controls = await page.locator('#controls').textContent();
      expect(/needs a keyboard and a mouse/.test(controls), 'the page says ' + JSON.stringify(controls));
      await page.locator('#canvas').tap();  // its centre, on a screen narrower than the desktop's view too
      await waitRecords(page, 5);
      expect(await page.evaluate(() => document.pointerLockElement === null), 'a tap took the pointer');
      expect(/needs a keyboard and a mouse/.test(await page.locator('#click').textContent()), 'the view says otherwise');
      expect(page.errors.length === 0, 'the page raised ' + JSON.stringify(page.errors));
      const low = await lowContrastTexts(page);
      expect(low.length === 0, 'texts under 4.5:1: ' + JSON.stringify(low));
      // Read without zooming: the page as wide as the screen, not wider, and its text at its own size (a
      // fixed width of 840 shrank it to some 7 CSS pixels on this 412-pixel screen).
      const [scale, wide, screen, size] = await page.evaluate(() => [visualViewport.scale,
        document.documentElement.scrollWidth, innerWidth, parseFloat(getComputedStyle(document.getElementById('controls')).fontSize)]);
      expect(wide <= screen && size * scale >= 14, 'on a ' + device.viewport.width + '-pixel screen the page is ' + wide +
             ' pixels wide in a viewport of ' + screen + ', its text ' + size + ' pixels at a scale of ' + scale);
    }, { device: { ...device, acceptDownloads: true } });
  },

  // script/web --serve's server gives regular files inside its folder and nothing else: no listing, nothing a
  // symlink leads to outside, no way up; a symlink that stays inside is its target.
  async TheServerServesOnlyTheSite() {
    const root = path.join(work, 'site');
    mkdirSync(path.join(root, 'sub'), { recursive: true });
    writeFileSync(path.join(root, 'index.html'), 'the page');
    writeFileSync(path.join(root, 'mazewalk.wasm'), 'wasm');
    writeFileSync(path.join(root, 'sub', 'inner.txt'), 'inner');
    writeFileSync(path.join(work, 'outside.txt'), 'outside');
    symlinkSync('/etc/passwd', path.join(root, 'passwd'));
    symlinkSync('/etc', path.join(root, 'etc'));
    symlinkSync(path.join(work, 'outside.txt'), path.join(root, 'out.txt'));
    symlinkSync('sub/inner.txt', path.join(root, 'in.txt'));
    const server = spawn('python3', [path.join(source, 'script/lib/serve_site.py'), root, '0'],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const url = await new Promise((resolve, reject) => {
        let text = '';
        server.stdout.on('data', (chunk) => {
          text += chunk;
          const m = /at (http:\S+)/.exec(text);
          if (m) resolve(new URL(m[1]));
        });
        server.on('exit', (code) => reject(new Error('the server ended (' + code + '): ' + text)));
      });
      // The path goes out as written: no client tidies "..".
      const get = (target) => new Promise((resolve, reject) => {
        request({ host: url.hostname, port: url.port, path: target }, (response) => {
          let body = '';
          response.on('data', (chunk) => { body += chunk; });
          response.on('end', () => resolve({ status: response.statusCode, type: response.headers['content-type'], body }));
        }).on('error', reject).end();
      });
      for (const [target, status, body] of [
        ['/', 200, 'the page'], ['/index.html', 200, 'the page'], ['/sub/inner.txt', 200, 'inner'],
        ['/in.txt', 200, 'inner'], ['/sub/', 404], ['/sub', 404], ['/passwd', 404], ['/etc/passwd', 404],
        ['/out.txt', 404], ['/../outside.txt', 404], ['/%2e%2e/outside.txt', 404], ['/sub/../../outside.txt', 404],
        ['/nothing', 404], ['/%ff', 404]]) {
        const got = await get(target);
        expect(got.status === status && (body === undefined || got.body === body),
               target + ' gave ' + got.status + ' ' + JSON.stringify(got.body.slice(0, 60)));
      }
      expect((await get('/mazewalk.wasm')).type === 'application/wasm', 'the program is not served as WebAssembly');
    } finally {
      const ended = new Promise((resolve) => server.once('exit', resolve));
      server.kill();
      await ended;
    }
  },

  // A pause of the page's clock (a tab in the background, a machine suspended: the first frame after covers
  // it all), here 15 s added to performance.now, which emscripten's GLFW times the frames by: the ball, at
  // rest on the floor, stays there. One step of the pause would have thrown it some 500 units up.
  async APauseDoesNotThrowTheBall() {
    await session(async (page) => {
      let recs = await waitRecords(page, 60);
      // At rest: its last 60 heights on the floor (-0.4), as the desktop's tests wait for it.
      while (!recs.slice(-60).every((r) => r.ball[1] < -0.3)) recs = await waitRecords(page, 10);
      const from = recs.length;
      await page.evaluate(() => { window.mazewalkClockAhead += 15000; });
      recs = await waitRecords(page, 60, from);
      const highest = Math.max(...recs.slice(from).map((r) => r.ball[1]));
      console.log('after a pause of 15 s the ball rose to ' + highest);
      expect(highest < kBallStart.y, 'after a pause of 15 s the ball rose to ' + highest + ' (kBallLongestStep, src/scene/ball.h)');
    }, { init: `window.mazewalkClockAhead = 0;
                { const now = performance.now.bind(performance);
                  performance.now = () => now() + window.mazewalkClockAhead; }` });
  },

  // W held, with real keys, across the ESC that lets the walk's pointer go, and let go after it: Chromium
  // sends the page no key-up for it, and the eye walked on by itself. The page lets every key go when the
  // pointer is let go (and when it is hidden or loses the focus): the eye stands once W is up.
  async AKeyHeldAcrossEscIsLetGo() {
    await session(async (page) => {
      await waitRecords(page, 2);
      await pointAtCanvas(page, 400, 300);
      await takePointer(page, () => page.real.click());
      await page.real.keyDown('w');
      let recs = await waitRecords(page, 10);
      expect(recs[recs.length - 1].camera[2] < recs[recs.length - 10].camera[2], 'W held did not walk');
      if (engine === 'webkit') {
        // WebKit hands the page the ESC that frees the pointer too, and the walk ends on it: the pointer is
        // freed as the browser frees it otherwise (a tab left, say).
        await page.evaluate(() => document.exitPointerLock());
      } else {
        await page.real.key('Escape');
      }
      await page.waitForFunction(() => document.pointerLockElement === null);
      await page.real.keyUp('w');
      recs = await waitRecords(page, 5);
      const stood = recs[recs.length - 1].camera;
      recs = await waitRecords(page, 30);
      const after = recs[recs.length - 1].camera;
      expect(after[2] === stood[2], 'W let go after ESC: the eye walked on from z ' + stood[2] + ' to ' + after[2]);
      expect(!page.lines.some((l) => /^mazewalk: exit status/.test(l)), 'the walk ended');
    });
  },

  // At a device scale of 2 the canvas keeps its 800 x 600 CSS pixels and draws 1600 x 1200, the screen's
  // own: in wire-frame the crate's diagonal is a line one device pixel wide, where an 800 x 600 picture
  // stretched over the screen draws it in steps of two (and blurs them).
  async ADenseScreenIsDrawnAtItsOwnPixels() {
    await session(async (page, browser) => {
      await waitRecords(page, 10);
      const sizes = () => page.evaluate(() => {
        const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
        return [c.width, c.height, r.width, r.height, window.devicePixelRatio];
      });
      const at2 = await sizes();
      expect(at2.join() === '1600,1200,800,600,2', 'at a scale of 2, the canvas, its CSS box and the ratio: ' + at2);
      await holdKey(page, 'h', 2);
      const wire = await pixels(browser, await canvasShot(page, 'dense-wire'));
      expect(wire.width === 1600 && wire.height === 1200, 'the picture is ' + wire.width + 'x' + wire.height);
      // The diagonal runs from (200, 1400) to (1400, 200) in device pixels: y = 1400 - x. The drawn pixels in
      // each sampled column near it, their median.
      const widths = [];
      for (let x = 240; x <= 1360; x += 16) {
        let drawn = 0;
        for (let y = 1400 - x - 6; y <= 1400 - x + 6; ++y) drawn += !isClearAt(wire, x, y);
        widths.push(drawn);
      }
      widths.sort((a, b) => a - b);
      const median = widths[widths.length >> 1];
      console.log('the diagonal at a scale of 2: ' + median + ' device pixels a column (median; all: ' + widths + ')');
      expect(median === 1, 'the diagonal is drawn ' + median + ' device pixels wide (kept as ' +
             path.join(work, 'dense-wire.png') + '): the picture is stretched');
      await holdKey(page, 'f', 2);
    }, { scale: 2 });
  },

  // A zoom (Ctrl and +, a user's real keys) changes the screen's pixels per CSS pixel, as a window moved to
  // a denser screen does: the canvas's backing store follows, and the viewport with it, so the start view
  // fills the canvas. A viewport left at 800 x 600 would leave the clear colour along the top and the right.
  // (WebKit zooms without changing devicePixelRatio: there the canvas is stretched like the page's text.)
  async AZoomRedrawsAtTheNewPixels() {
    await session(async (page, browser) => {
      await waitRecords(page, 10);
      await pointAtCanvas(page, 900, 300);  // beside the view: the keys go to the page under the pointer
      // Ctrl and = (the key that holds +): xdotool's 'plus' is a shifted keysym it may bind to a spare keycode of
      // its own, which no engine takes for its zoom (Debian 13's xdotool).
      await page.evaluate(() => { window.__mazewalkUnzoomedWidth = innerWidth; });
      await page.real.key('ctrl+equal');
      // What the page follows is the ratio. Where the engine's zoom leaves it at 1 (WebKit's always; Debian
      // 13's Chromium and Firefox under Xvfb, whose zoom on these keys was seen to leave the canvas at 800),
      // the page has nothing to follow: the case is skipped, saying what the engine did, and the dense
      // screen's case still holds there.
      try {
        await page.waitForFunction(() => devicePixelRatio !== 1, undefined, { timeout: 15000 });
      } catch (error) {
        const [before, after] = await page.evaluate(() => [window.__mazewalkUnzoomedWidth, innerWidth]);
        throw new Skipped('the engine left devicePixelRatio at 1 on Ctrl and = (innerWidth ' + before + ' -> ' +
                          after + ')');
      }
      await page.waitForFunction(() => document.getElementById('canvas').width !== 800);
      await waitRecords(page, 5);
      const [ratio, width, height, cssWidth] = await page.evaluate(() => {
        const c = document.getElementById('canvas');
        return [devicePixelRatio, c.width, c.height, c.getBoundingClientRect().width];
      });
      expect(width === Math.round(800 * ratio) && height === Math.round(600 * ratio) && cssWidth === 800,
             'zoomed to a ratio of ' + ratio + ', the canvas is ' + width + 'x' + height + ' for ' + cssWidth + ' CSS pixels');
      const shot = await pixels(browser, await canvasShot(page, 'zoomed-page'));
      const clear = clearShare(shot);
      console.log('zoomed to a ratio of ' + ratio + ': ' + shot.width + 'x' + shot.height + ', the clear colour on ' + clear);
      expect(clear < 0.01, 'zoomed to a ratio of ' + ratio + ', the clear colour shows on ' + clear +
             ' of the view: the viewport did not follow the canvas');
    });
  },

  // Opened from a folder (file://), the browser refuses the page its own files: the page says in words that
  // it must be served, and how, and offers nothing that cannot work.
  async OpenedFromAFileItSaysToServeIt() {
    await session(async (page) => {
      await page.locator('#ended').waitFor({ state: 'visible' });
      const text = await page.locator('#ended-text').textContent();
      expect(/must be served/.test(text) && /script\/web --serve/.test(text), 'the page says ' + JSON.stringify(text));
      const shown = await page.locator('#again, a.download, #positions, #click').evaluateAll((all) =>
        all.filter((e) => e.getClientRects().length > 0).map((e) => e.id || e.textContent));
      expect(shown.length === 0, 'shown on a page that cannot start: ' + JSON.stringify(shown));
      expect(page.errors.length === 0, 'the page raised ' + JSON.stringify(page.errors));
    }, { url: 'file://' + path.resolve(site) + '/' });
  },

  // While the walk holds the pointer, keys go to the walk alone: Tab leaves the focus on the view, SPACE
  // jumps and scrolls nothing, Enter presses no control; the walk goes on. (Before, Tab reached "Download
  // the trace", SPACE scrolled the page and Enter would have downloaded mid-walk.)
  async WhileTheWalkHoldsThePointerKeysGoToTheWalk() {
    await session(async (page) => {
      await waitRecords(page, 2);
      const box = await page.locator('#canvas').boundingBox();
      await takePointer(page, () => page.mouse.click(box.x + 400, box.y + 300));
      const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
      for (const key of ['Tab', 'Tab', ' ', 'Enter']) {
        await page.keyboard.down(key);
        await waitRecords(page, 2);
        await page.keyboard.up(key);
        await waitRecords(page, 2);
        expect(await focused() === 'canvas', 'after ' + JSON.stringify(key) + ' during the walk the focus is on ' +
               JSON.stringify(await focused()));
      }
      const [scrolled, pressed, locked] = await page.evaluate(() => [scrollY, window.mazewalkPressed, document.pointerLockElement !== null]);
      expect(scrolled === 0 && pressed.length === 0 && locked,
             'during the walk the keys scrolled the page to ' + scrolled + ', pressed ' + JSON.stringify(pressed) +
             (locked ? '' : ', and the pointer was let go'));
      expect(!page.lines.some((l) => /^mazewalk: exit status/.test(l)), 'the walk ended');
    }, { init: `window.mazewalkPressed = [];
                addEventListener('click', (e) => { if (e.target.closest && e.target.closest('a, button')) window.mazewalkPressed.push(e.target.textContent); }, true);` });
  },

  // No listener of emscripten's GLFW stays on the canvas (all of its are added for the capture phase; the
  // page's own are not): its mouse button listener called setCapture on every press, which Firefox warns is
  // deprecated. A click and a press of the button over the canvas call no setCapture.
  async NoListenerOfEmscriptensGLFWIsLeft() {
    await session(async (page) => {
      await waitRecords(page, 5);
      const box = await page.locator('#canvas').boundingBox();
      await takePointer(page, () => page.mouse.click(box.x + 400, box.y + 300));
      await waitRecords(page, 5);
      const [left, captures] = await page.evaluate(() => [window.mazewalkCanvasListeners(), window.mazewalkCaptures]);
      expect(left.length === 0 && captures === 0, 'the canvas holds capturing listeners for ' + JSON.stringify(left) +
             ', and setCapture was called ' + captures + ' times');
    }, { init: `window.mazewalkCaptures = 0;
                { const capture = Element.prototype.setCapture;
                  Element.prototype.setCapture = function (...a) { window.mazewalkCaptures += 1; return capture && capture.apply(this, a); }; }
                { const held = new Map();  // the canvas's listeners for the capture phase: type + handler -> type
                  const key = (t, f) => t + ' ' + String(f).slice(0, 200);
                  const capturing = (o) => o === true || (o && o.capture === true);
                  const isCanvas = (t) => t instanceof HTMLCanvasElement && t.id === 'canvas';
                  const add = EventTarget.prototype.addEventListener, remove = EventTarget.prototype.removeEventListener;
                  const handlers = new Map();
                  EventTarget.prototype.addEventListener = function (t, f, o) {
                    if (isCanvas(this) && capturing(o)) { if (!handlers.has(f)) handlers.set(f, new Set()); handlers.get(f).add(t); }
                    return add.call(this, t, f, o);
                  };
                  EventTarget.prototype.removeEventListener = function (t, f, o) {
                    if (isCanvas(this) && capturing(o) && handlers.has(f)) handlers.get(f).delete(t);
                    return remove.call(this, t, f, o);
                  };
                  window.mazewalkCanvasListeners = () => [...handlers.values()].flatMap((types) => [...types]); }` });
  },

  // script/web --serve's server under what a browser, or anyone, does to it: every response (a 404 too) says
  // nosniff and that no other page may frame this one; it listens with a queue of 128 (a browser's burst of
  // connections; 5 made those past it wait a second each); a connection that sends nothing ends after the
  // idle timeout, so its thread ends, and no more than 64 are served at once; and a port in use is one line
  // and a status of 1, not a traceback.
  async TheServerHoldsUpAndSaysWhenThePortIsBusy() {
    const root = path.join(work, 'site');
    mkdirSync(root, { recursive: true });
    writeFileSync(path.join(root, 'index.html'), 'the page');
    const script = path.join(source, 'script/lib/serve_site.py');
    const server = spawn('python3', [script, root, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const url = await new Promise((resolve, reject) => {
        let text = '';
        server.stdout.on('data', (chunk) => {
          text += chunk;
          const m = /at (http:\S+)/.exec(text);
          if (m) resolve(new URL(m[1]));
        });
        server.on('exit', (code) => reject(new Error('the server ended (' + code + '): ' + text)));
      });
      for (const target of ['/', '/nothing']) {
        const headers = await new Promise((resolve, reject) => {
          request({ host: url.hostname, port: url.port, path: target }, (response) => {
            response.resume();
            response.on('end', () => resolve(response.headers));
          }).on('error', reject).end();
        });
        expect(headers['x-content-type-options'] === 'nosniff' &&
               headers['content-security-policy'] === "frame-ancestors 'none'",
               target + ' came with ' + JSON.stringify(headers));
      }
      // A listening socket's Send-Q in ss is its queue's length.
      const listening = execFileSync('ss', ['-Hltn', 'sport = :' + url.port], { encoding: 'utf8' }).trim().split(/\s+/);
      expect(Number(listening[2]) >= 128, 'the server listens with a queue of ' + listening[2]);

      const { connect } = await import('node:net');
      const threads = () => readdirSync('/proc/' + server.pid + '/task').length;
      const idle = [];
      for (let i = 0; i < 80; ++i) {
        idle.push(new Promise((resolve, reject) => {
          const socket = connect(Number(url.port), url.hostname);
          socket.on('error', reject);
          socket.on('close', resolve);  // the server ended it: it sent nothing
          socket.resume();
        }));
      }
      // Once the server has taken up as many as it serves at once: its threads then stay within the bound.
      let most = 0;
      for (let i = 0; i < 100; ++i) {
        most = Math.max(most, threads());
        await new Promise((r) => setTimeout(r, 20));
      }
      expect(most <= 64 + 1, 'the server ran ' + most + ' threads for 80 idle connections');
      let timer;
      const ended = await Promise.race([Promise.all(idle).then(() => true),
                                        new Promise((r) => { timer = setTimeout(() => r(false), 90000); })]);
      clearTimeout(timer);  // else it would hold the test open to its end
      expect(ended, 'idle connections were still open after 90 s');
      for (let i = 0; threads() > 1 && i < 500; ++i) await new Promise((r) => setTimeout(r, 10));
      expect(threads() === 1, 'after the idle connections ended the server runs ' + threads() + ' threads');

      // The port taken (by this server): a second one there says so in one line and fails.
      const second = spawn('python3', [script, root, url.port], { stdio: ['ignore', 'pipe', 'pipe'] });
      let said = '';
      second.stderr.on('data', (chunk) => { said += chunk; });
      const status = await new Promise((resolve) => second.on('exit', resolve));
      expect(status === 1 && said.trim().split('\n').length === 1 && /in use/.test(said),
             'on a port in use the server ended with ' + status + ' and said ' + JSON.stringify(said));
    } finally {
      const ended = new Promise((resolve) => server.once('exit', resolve));
      server.kill();
      await ended;
    }
  },

  // Real input (xdotool into the engine's window on its private Xvfb), where automation fakes it. The
  // pointer: moving it over the canvas before the first click turns nothing; clicked, the walk takes it and
  // 200 pixels turn 20 degrees after the first motion; ESC (the browser's own first ESC, which frees the
  // pointer in Chromium and Firefox) frees it, and the motion after turns nothing and snaps nothing back.
  // Then a new walk, as a user starts one: ESC ends this one, "Walk again" (a reload of the page) is
  // clicked, and the new walk takes the pointer on a click, primes on the first motion and turns 20 degrees
  // for 200 pixels, from its own start.
  async RealPointerTurnsOnlyWhenTaken() {
    await session(async (page) => {
      await waitRecords(page, 2);
      const box = await page.locator('#canvas').boundingBox();
      const x = box.x + 100, y = box.y + 300;
      for (let i = 0; i <= 30; ++i) {
        await page.real.move(x + 20 * i, y);
        await waitRecords(page, 1);
      }
      const hovered = await walkHeading(page);
      expect(Math.abs(hovered + 90) < 0.01, 'before the click, the hover turned the walk to ' + hovered + ' degrees');
      await takePointer(page, () => page.real.click());
      for (let i = 0; i <= 10; ++i) {
        await page.real.move(x + 600 + 20 * (i + 1), y);  // the first only primes
        await waitRecords(page, 1);
      }
      const turned = await walkHeading(page);
      expect(Math.abs(turned + 70) < 0.01, '200 pixels of locked motion turned the walk to ' + turned + ' degrees');
      if (engine === 'webkit') {
        // WebKit hands the page the ESC that frees the pointer too, and the walk ends on it, as on the desktop
        // (EscEndsTheWalk): the pointer is freed as the browser frees it otherwise (a tab left, say).
        await page.evaluate(() => document.exitPointerLock());
      } else {
        await page.real.key('Escape');
      }
      await page.waitForFunction(() => document.pointerLockElement === null);
      expect(!page.lines.some((l) => /^mazewalk: exit status/.test(l)), 'the first ESC ended the walk with the pointer held');
      for (let i = 0; i <= 15; ++i) {
        await page.real.move(x + 1 + 20 * i, y + 40);
        await waitRecords(page, 1);
      }
      const freed = await walkHeading(page);
      expect(Math.abs(freed - turned) < 0.01, 'motion after ESC turned the walk from ' + turned + ' to ' + freed);

      // The pointer is free: the page's own ESC, held until a frame has seen it (a key is polled).
      await page.real.keyDown('Escape');
      await page.waitLine(/^mazewalk: exit status/);
      await page.real.keyUp('Escape');
      const again = await page.locator('#again').boundingBox();
      const from = page.lines.length;
      await page.real.click(again.x + again.width / 2, again.y + again.height / 2);
      await page.waitLine(/^ball: $/, from);
      await waitRecords(page, 2);
      // Chromium refuses the pointer for a moment after the user's ESC let it go, even to the page loaded
      // since (a SecurityError: "cannot be acquired immediately after the user has exited the lock"): the
      // page goes on saying "click to walk", and the user clicks again.
      await takePointer(page, () => page.real.click(x, y));
      for (let i = 0; i <= 10; ++i) {
        await page.real.move(x + 20 * (i + 1), y);  // the first only primes
        await waitRecords(page, 1);
      }
      const anew = await walkHeading(page);
      expect(Math.abs(anew + 70) < 0.01, 'in a new walk, 200 pixels of locked motion turned it to ' + anew + ' degrees');
      expect(page.errors.length === 0, 'the page raised ' + JSON.stringify(page.errors));
    });
  },

  // A French AZERTY layout (setxkbmap fr on the engine's display), keys from xdotool: Z and Q, at W's and A's
  // places, walk forward and left, S and D back and right; W and A, elsewhere on that keyboard, do nothing.
  async AFrenchLayoutWalksWithZQSD() {
    await session(async (page) => {
      await waitRecords(page, 2);
      await pointAtCanvas(page, 400, 300);  // the keys go to the window under the pointer
      await page.real.setLayout('fr');
      for (const [letter, expected] of [['z', [0, -1]], ['q', [-1, 0]], ['w', [0, 0]], ['a', [0, 0]],
                                        ['s', [0, 1]], ['d', [1, 0]]]) {
        const before = await waitRecords(page, 2);
        await page.real.keyDown(letter);
        await waitRecords(page, 10);
        await page.real.keyUp(letter);
        const recs = await waitRecords(page, 2);
        const a = before[before.length - 1].camera, b = recs[recs.length - 1].camera;
        const went = [Math.sign(Math.round((b[0] - a[0]) * 1000)), Math.sign(Math.round((b[2] - a[2]) * 1000))];
        expect(went.join() === expected.join(), 'on AZERTY, ' + letter + ' moved the camera by ' + [b[0] - a[0], b[2] - a[2]]);
      }
    });
  },
};

// The desktop test's own margin for a driver update's rounding. Measured: SwiftShader 0.003 mean, llvmpipe
// through ANGLE 0.027, neither with a pixel far off: the same texels land on the same pixels, some 20 times
// within the margin. A wrong texture, projection or camera is far outside it.
const kStartViewMean = 0.5;
const kStartViewFar = 0.001;

// The view's angle that best explains `zoomed` as `start` (90 degrees) scaled about the centre: the scale s
// is searched coarse then fine, and the angle is 2 atan(tan(45°) / s).
async function fittedFov(browser, startFile, zoomedFile) {
  const page = await browser.newPage();
  const url = (f) => 'data:image/png;base64,' + readFileSync(f).toString('base64');
  const s = await page.evaluate(async ([a, b]) => {
    const load = async (src) => { const i = new Image(); i.src = src; await i.decode(); return i; };
    const start = await load(a), zoomed = await load(b);
    const w = start.width, h = start.height;
    const c = new OffscreenCanvas(w, h);
    const g = c.getContext('2d', { willReadFrequently: true });
    g.drawImage(zoomed, 0, 0);
    const target = g.getImageData(0, 0, w, h).data;
    // Compared over the picture's middle half, which every scale tried covers.
    const cost = (scale) => {
      g.clearRect(0, 0, w, h);
      g.setTransform(scale, 0, 0, scale, w / 2 * (1 - scale), h / 2 * (1 - scale));
      g.drawImage(start, 0, 0);
      g.setTransform(1, 0, 0, 1, 0, 0);
      const d = g.getImageData(0, 0, w, h).data;
      let sum = 0;
      for (let y = h / 4; y < 3 * h / 4; y += 2) {
        for (let x = w / 4; x < 3 * w / 4; x += 2) {
          const k = (y * w + x) * 4;
          sum += Math.abs(d[k] - target[k]) + Math.abs(d[k + 1] - target[k + 1]) + Math.abs(d[k + 2] - target[k + 2]);
        }
      }
      return sum;
    };
    let best = 1, bestCost = Infinity;
    for (let scale = 1; scale <= 1.5; scale += 0.01) {
      const v = cost(scale);
      if (v < bestCost) [best, bestCost] = [scale, v];
    }
    const coarse = best;
    for (let scale = coarse - 0.01; scale <= coarse + 0.01; scale += 0.0005) {
      const v = cost(scale);
      if (v < bestCost) [best, bestCost] = [scale, v];
    }
    return best;
  }, [url(startFile), url(zoomedFile)]);
  await page.close();
  return 2 * Math.atan(1 / s) * 180 / Math.PI;
}

// What each case needs of the input (harness.mjs's kDriverGives): where the engine's driver gives it, it
// drives the page; otherwise the case's input is real, into the engine's window on its private display.
const kNeeds = {
  LoadsAndTraces: ['click'],
  StartViewMatchesTheReference: [],
  HeldWWalksFiveUnitsASecond: ['keys'],
  ClickThenMouseTurnsTheWalk: ['freeMotion', 'click', 'lockedMotion', 'keys'],
  TheWheelZoomsOneDegreeANotch: ['freeMotion', 'wheelNotch'],
  SpaceJumps: ['keys'],
  HDrawsWireFrameAndFFills: ['keys'],
  TheFaceWallsShowTheFace: ['freeMotion', 'click', 'lockedMotion', 'keys'],
  EscEndsTheWalk: ['click', 'keys'],
  NoWebGL2GetsTheMessage: [],
  AGraphicsDriverTheEngineBlocksIsNamed: [],  // Chromium alone: no other engine here can be made to block
  AMissingOrBrokenImageIsReported: ['freeMotion', 'click', 'lockedMotion'],
  PastTheBoundNothingMoreIsKept: ['click'],
  TheSiteCarriesItsLicences: [],
  OnlyTheWalksPointerTurnsTheView: ['freeMotion', 'click', 'lockedMotion', 'keys'],
  KeysAreReadByPosition: ['exactKeys'],
  ASmoothScrollZoomsInProportion: [],
  AWalkAndANewOneByKeyboardRaiseNoError: ['click', 'keys'],
  EveryTextIsReadable: ['keys'],
  TheContentSecurityPolicyHolds: [],
  ATouchDeviceIsToldWhatTheWalkNeeds: ['touch'],
  TheServerServesOnlyTheSite: [],  // no browser: the server alone, run once (Web.TheServerServesOnlyTheSite)
  RealPointerTurnsOnlyWhenTaken: ['real', 'keys'],
  APauseDoesNotThrowTheBall: [],
  TheServerHoldsUpAndSaysWhenThePortIsBusy: [],  // no browser: once, as TheServerServesOnlyTheSite
  AKeyHeldAcrossEscIsLetGo: ['real', 'keys'],
  ADenseScreenIsDrawnAtItsOwnPixels: ['keys'],
  AZoomRedrawsAtTheNewPixels: ['real'],
  OpenedFromAFileItSaysToServeIt: [],
  WhileTheWalkHoldsThePointerKeysGoToTheWalk: ['click', 'keys'],
  NoListenerOfEmscriptensGLFWIsLeft: ['click'],
  AFrenchLayoutWalksWithZQSD: ['real', 'keys'],
};

const name = process.argv[2];
if (!(name in cases) || !['chromium', 'firefox', 'webkit'].includes(engine)) {
  console.error('usage: node web_test.mjs CASE [chromium|firefox|webkit] (cases: ' + Object.keys(cases).join(', ') + ')');
  process.exit(2);
}
if (!kNeeds[name]) {
  console.error('Web.' + name + ': the case does not say what input it needs (kNeeds)');
  process.exit(2);
}
try {
  await cases[name]();
  console.log('Web.' + name + ': passed in ' + engine + ' on ' + rasterizer);
  rmSync(work, { recursive: true, force: true });
} catch (error) {
  if (error instanceof Skipped) {
    console.log('Web.' + name + ': skipped in ' + engine + ' on ' + rasterizer + ': ' + error.message);
    rmSync(work, { recursive: true, force: true });
    process.exit(77);
  }
  console.error('Web.' + name + ' failed in ' + engine + ' on ' + rasterizer + ': ' + (error instanceof Failure ? error.message : error.stack));
  console.error('pictures and files kept in ' + work);
  process.exit(1);
}
