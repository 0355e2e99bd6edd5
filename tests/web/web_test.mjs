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
import { needsDisplay, openEngine, records } from './harness.mjs';

const env = (name) => {
  if (!process.env[name]) throw new Error(name + ' is not set');
  return process.env[name];
};
const site = env('MAZEWALK_SITE');
const source = env('MAZEWALK_SOURCE_DIR');
const engine = process.argv[3] || 'chromium';
const rasterizer = engine === 'chromium' ? process.env.MAZEWALK_RASTERIZER || 'swiftshader' : 'llvmpipe';
const work = mkdtempSync(path.join(tmpdir(), 'mazewalk-web-'));

class Failure extends Error {}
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

// Headless chromium may grant the pointer lock the program asks for at start-up without the click a browser
// on a desktop waits for: it is let go first where a test needs the page without it.
async function releasePointer(page) {
  // Let go again at every poll: a grant may still be on its way.
  await page.waitForFunction(() => {
    document.exitPointerLock();
    return document.pointerLockElement === null;
  });
}

// Turns the walk 90 degrees right, from the start view to looking along +x (900 pixels of mouse motion), where
// the corridor's right-hand side is the face's walls.
async function turnToTheFaceWalls(page) {
  await waitRecords(page, 2);
  await releasePointer(page);
  const box = await page.locator('#canvas').boundingBox();
  const x = box.x + 10, y = box.y + 300;
  await page.mouse.move(x, y);
  await page.mouse.click(x, y);
  await page.waitForFunction(() => document.pointerLockElement === document.getElementById('canvas'));
  await waitRecords(page, 2);
  for (let i = 1; i <= 45; ++i) {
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
async function session(fn, { webgl2 = true, files = {}, init } = {}) {
  const needs = kNeeds[name];
  const { page, browser, close } = await openEngine(engine, {
    nodeModules: env('MAZEWALK_NODE_MODULES'), site, files, init, webgl2, rasterizer,
    visible: needsDisplay(engine, needs) });
  try {
    page.useInput(needs);
    try {
      await fn(page, browser);
    } catch (error) {
      // What the page said that the checks did not read: its uncaught errors and its console's last lines.
      console.error('the page\'s errors: ' + JSON.stringify(page.errors));
      console.error('its console\'s last lines: ' + JSON.stringify(page.lines.slice(-20)));
      throw error;
    }
  } finally {
    await close();
  }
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
      await holdKey(page, 'w', 30);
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
      expect(Math.abs(speed - kWalkSpeed) < 0.05, 'walked at ' + speed + ' units a second');
    }, { init: `window.mazewalkStamped = [];
                { const log = console.log;
                  console.log = (...a) => { window.mazewalkStamped.push([String(a[0]), performance.now()]); log(...a); }; }` });
  },

  // A click gives the page the pointer; then 200 pixels of motion to the right turn the walk 20 degrees.
  async ClickThenMouseTurnsTheWalk() {
    await session(async (page) => {
      await waitRecords(page, 2);
      const box = await page.locator('#canvas').boundingBox();
      const x = box.x + 400, y = box.y + 300;
      await releasePointer(page);
      await page.mouse.move(x, y);
      await page.mouse.click(x, y);
      await page.waitForFunction(() => document.pointerLockElement === document.getElementById('canvas'));
      // The page hears of the lock in an event of its own, just after the lock itself.
      const hidden = await page.locator('#click').waitFor({ state: 'hidden', timeout: 5000 }).then(() => true, () => false);
      expect(hidden, '"click to walk" still shown with the pointer locked');
      await waitRecords(page, 2);
      for (let i = 1; i <= 10; ++i) {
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
    await session(async (page, browser) => {
      await waitRecords(page, 10);
      const start = await canvasShot(page, 'fov90');
      const box = await page.locator('#canvas').boundingBox();
      await page.mouse.move(box.x + 400, box.y + 300);
      for (let i = 0; i < 10; ++i) {
        await page.mouse.wheel(0, -100);  // a notch away from the user, as Chromium gives one
        await waitRecords(page, 1);
      }
      await waitRecords(page, 2);
      const zoomed = await canvasShot(page, 'fov80');
      const fov = await fittedFov(browser, start, zoomed);
      console.log('ten notches in: ' + fov.toFixed(3) + ' degrees');
      expect(Math.abs(fov - 80) < 0.25, 'ten notches in gave a view of ' + fov + ' degrees, not 80');
      for (let i = 0; i < 10; ++i) {
        await page.mouse.wheel(0, 100);
        await waitRecords(page, 1);
      }
      await waitRecords(page, 2);
      const back = pictureDifference(await canvasShot(page, 'fov90again'), start);
      expect(back.mean < 0.5, 'ten notches back did not give the start view again: ' + JSON.stringify(back));
    });
  },

  // SPACE: the eye leaves the ground at JumpSpeed (8 units a second), rises and falls under Gravity (-20) and
  // lands at 0, frame by frame in the program's own frame time: W is held all along, so each frame's walk of
  // 5 units a second gives its seconds. A key is polled, not counted, so each frame that sees SPACE starts
  // the jump again; which frames saw it is read back too (a new start or not, whichever the next height fits).
  async SpaceJumps() {
    await session(async (page) => {
      await waitRecords(page, 2);
      const from = records(page.lines).length;
      await page.keyboard.down('w');
      await waitRecords(page, 3);
      await holdKey(page, ' ', 1);
      let recs = await waitRecords(page, 5);
      while (recs[recs.length - 1].camera[1] > 0) recs = await waitRecords(page, 5);
      recs = await holdKey(page, 'w', 1);
      const walked = recs.slice(from).filter((r, k, all) => k > 0 && r.camera[2] !== all[k - 1].camera[2]);
      const frames = recs.slice(recs.indexOf(walked[0]) - 1, recs.indexOf(walked[walked.length - 1]) + 1);
      let y = 0, v = 0, onGround = true, starts = 0, peak = 0;
      const step = (dt, vNow, ground) => {
        let vy = vNow, yy = y;
        if (!ground) vy = kJumpGravity * dt + vy;
        yy = yy + vy * dt;
        return yy <= 0 ? { y: 0, v: 0, ground: true } : { y: yy, v: vy, ground };
      };
      for (let k = 1; k < frames.length; ++k) {
        const dt = -(frames[k].camera[2] - frames[k - 1].camera[2]) / kWalkSpeed;
        const went = step(dt, v, onGround);
        const restarted = step(dt, kJumpSpeed, false);  // SPACE seen in the frame before
        const actual = frames[k].camera[1];
        let next;
        if (Math.abs(went.y - actual) < 1e-3) next = went;
        else if (Math.abs(restarted.y - actual) < 1e-3) { next = restarted; starts += 1; }
        else throw new Failure('frame ' + k + ' of the jump has the eye at ' + actual + ', not ' + went.y +
                               ' (going on) or ' + restarted.y + ' (starting again), in ' + dt + ' s');
        ({ y, v, ground: onGround } = next);
        peak = Math.max(peak, y);
      }
      expect(starts >= 1, 'SPACE started no jump');
      expect(peak > 1.3 && y === 0 && onGround, 'the jump peaked at ' + peak + ' and ended at ' + y);
      console.log('the jump: started in ' + starts + ' frame(s), peaked at ' + peak + ', landed');
    });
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
  // and the page says so and offers the trace and a new walk.
  async EscEndsTheWalk() {
    await session(async (page) => {
      await waitRecords(page, 2);
      const box = await page.locator('#canvas').boundingBox();
      await page.mouse.click(box.x + 400, box.y + 300);
      await page.waitForFunction(() => document.pointerLockElement !== null);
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
      const trace = await downloadTrace(page);
      expect(kRecordForm.test(trace) && trace.split('ball: ').length - 1 === frames, 'the trace after ESC is not whole');
      await page.locator('#again').click();
      await page.waitLine(/^ball: $/, page.lines.length);
      expect(await page.locator('#ended').isHidden(), 'a new walk still shows the end');
    });
  },

  // Without WebGL 2 the program cannot make its window, as on a desktop without GL 3.3; the page says so.
  async NoWebGL2GetsTheMessage() {
    await session(async (page) => {
      await page.waitLine(/^mazewalk: exit status/);
      expect(page.lines.includes('failed to create window'), 'the program did not say "failed to create window"');
      const text = await page.locator('#ended-text').textContent();
      expect(await page.locator('#ended').isVisible() && /WebGL 2/.test(text), 'the page says ' + JSON.stringify(text));
    }, { webgl2: false });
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
  AMissingOrBrokenImageIsReported: ['freeMotion', 'click', 'lockedMotion'],
  PastTheBoundNothingMoreIsKept: ['click'],
  TheSiteCarriesItsLicences: [],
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
  console.error('Web.' + name + ' failed in ' + engine + ' on ' + rasterizer + ': ' + (error instanceof Failure ? error.message : error.stack));
  console.error('pictures and files kept in ' + work);
  process.exit(1);
}
