// The web tier's play options: the page's address and its form (web/play.js) give the program its options,
// and a maze file from the user's disk reaches it through the page. `node play_test.mjs CASE [ENGINE]` runs
// one case of the table below, with the environment web_test.mjs reads (CTest runs each as
// Web.<Engine>.CASE). The page is followed through its console (index.html?console), as web_test.mjs does.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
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
const work = mkdtempSync(path.join(tmpdir(), 'mazewalk-play-'));

// What the case is doing, said as it goes: a step that never ends (a driver's call has no time limit of its
// own) is then named by the watchdog below, before CTest's limit ends the case without a word.
const begun = Date.now();
let doing = 'starting';
function step(what) {
  doing = what;
  console.log('[' + ((Date.now() - begun) / 1000).toFixed(1) + ' s] ' + what);
}
setTimeout(() => {
  console.error('Web.' + process.argv[2] + ' stalled in ' + engine + ' at: ' + doing);
  process.exit(1);
}, 270000).unref();

class Failure extends Error {}
function expect(condition, message) {
  if (!condition) throw new Failure(message);
}

// The eye's footprint is 0.4 units square: solid walls stop its centre 0.2 from a wall's face. The start
// cell (1, 1)'s crate wall ahead (along -z) is cell (1, 0), its face at z = 0.5.
const kStoppedAt = 0.7;
const kSeed8Corridor = 9.3;  // where the eye stops along row 1 of seed 8's maze (TheAddressStartsARandomMazeOfItsSeed)

// Every policy violation a page meets, kept for the case to read (web_test.mjs's policy case does the same).
const kWatchPolicy = `window.mazewalkViolations = [];
document.addEventListener('securitypolicyviolation', (e) => window.mazewalkViolations.push(e.violatedDirective + ' ' + e.blockedURI));`;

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

// The page opened at `start` (index.html?console and the address's words) in this run's engine.
async function session(fn, { start = 'index.html?console' } = {}) {
  const needs = kNeeds[name];
  const { page, close } = await openEngine(engine, {
    nodeModules: env('MAZEWALK_NODE_MODULES'), site, start, init: kWatchPolicy, rasterizer,
    visible: needsDisplay(engine, needs) });
  try {
    page.useInput(needs);
    try {
      await fn(page);
    } catch (error) {
      console.error('the page\'s errors: ' + JSON.stringify(page.errors));
      console.error('its console\'s last lines: ' + JSON.stringify(page.lines.slice(-20)));
      if (page.engineOutput) console.error('the engine\'s last output:\n' + page.engineOutput());
      throw error;
    }
  } finally {
    await close();
  }
}

// The page met no policy violation and raised no error since it loaded.
async function clean(page, when) {
  const seen = await page.evaluate(() => window.mazewalkViolations.slice());
  expect(seen.length === 0, when + ': the page met its policy: ' + JSON.stringify(seen));
  expect(page.errors.length === 0, when + ': the page raised ' + JSON.stringify(page.errors));
}

// A control of the page clicked as the case's input goes (real input where the driver fakes a click), in view.
async function clickControl(page, selector) {
  step('clicking ' + selector);
  await page.evaluate((s) => document.querySelector(s).scrollIntoView({ block: 'center' }), selector);
  await page.locator(selector).click();
}

// Waits for the page loaded with `search` as its address's words, then for its walk's first records: the
// lines from then on are the new page's. Returns the new walk's records.
async function newWalk(page, search) {
  step('waiting for the walk of ' + search);
  await page.waitForFunction((s) => location.search === s && document.readyState === 'complete', search);
  if (page.flush) await page.flush();  // Chromium's console comes through its driver as it is written
  const from = records(page.lines).length;
  // A walk that did not start fails at once, with what the page said, rather than after the wait's minute.
  const walked = waitRecords(page, 3, from);
  const ended = page.waitLine(/^mazewalk: (exit status|not started)/, page.lines.length).then(() => null);
  walked.catch(() => {});
  ended.catch(() => {});
  const all = await Promise.race([walked, ended]);
  if (all === null) throw new Failure('the page ' + search + ' did not walk: ' + JSON.stringify(await endedText(page)));
  return all.slice(from);
}

// The view's words once the walk has ended or did not start.
async function endedText(page) {
  step('waiting for the view\'s words');
  await page.locator('#ended').waitFor({ state: 'visible' });
  return page.locator('#ended-text').textContent();
}

// Holds a key for `frames` of the program's frames (keys are polled once a frame, not counted).
async function holdKey(page, key, frames) {
  step('holding ' + key);
  await page.keyboard.down(key);
  await waitRecords(page, frames);
  await page.keyboard.up(key);
  return waitRecords(page, 2);  // the release seen
}

// The canvas's picture (the words over it hidden through the DOM: the policy refuses an added style).
async function canvasShot(page, shotName) {
  await page.evaluate(() => {
    for (const o of document.querySelectorAll('.overlay')) o.style.setProperty('display', 'none', 'important');
  });
  const file = path.join(work, shotName + '.png');
  const box = await page.locator('#canvas').boundingBox();
  await page.screenshot({ path: file, clip: { x: Math.round(box.x), y: Math.round(box.y), width: 800, height: 600 } });
  return file;
}

// Regions of the 800 x 600 view: [x, y, width, height].
const kMapCorner = [610, 10, 180, 180];
const kBelowTheMap = [0, 200, 800, 400];

// The share of a region's pixels that differ by more than 32 in a channel between two pictures (decoded by
// ImageMagick, the same whichever engine drew them).
function changedShare(a, b, [x, y, width, height]) {
  const rgb = (file) => execFileSync('convert', [file + '[0]', '-crop', width + 'x' + height + '+' + x + '+' + y,
                                                 '+repage', '-depth', '8', 'rgb:-'], { maxBuffer: 16 << 20 });
  const p = rgb(a), q = rgb(b);
  let changed = 0;
  for (let k = 0; k < p.length; k += 3) {
    changed += [0, 1, 2].some((c) => Math.abs(p[k + c] - q[k + c]) > 32);
  }
  return changed / (width * height);
}

// A maze file in the case's folder, as a user has one on the disk.
function mazeFile(fileName, text) {
  const file = path.join(work, fileName);
  writeFileSync(file, text);
  return file;
}

// A small maze whose start S is at (3, 2) and whose exit E is the next cell along the start's heading (-z).
const kSmallMaze = '11111\n10001\n10101\n1ES01\n11111\n';

const cases = {
  // The address's words are the program's arguments. A word the program does not take, or an option's bad
  // value, is the program's own one-line usage error, shown over the view in words, and a control there
  // walks the built-in maze.
  async TheAddressGivesTheProgramItsOptions() {
    await session(async (page) => {
      await waitRecords(page, 2);
      for (const [search, args] of [
        ['?random&seed=7&size=31&solid', ['--random', '--seed=7', '--size=31', '--solid']],
        ['?console&size=31x21&random', ['--size=31x21', '--random']],  // the page's own word kept back
        ['?maze=my%20maze.txt', ['--maze=/mazes/my maze.txt']],
        ['?maze=../../dev/tty', ['--maze=/mazes/tty']],  // a name in the page's maze folder, not a path
        ['?seed=--solid&solid=yes&size', ['--seed=--solid', '--solid=yes', '--size']],  // the program refuses each
      ]) {
        const got = await page.evaluate((s) => window.mazewalkPlay.programArguments(s), search);
        expect(JSON.stringify(got) === JSON.stringify(args), search + ' gave the program ' + JSON.stringify(got));
      }
    });
    for (const [words, said] of [['bogus', /bogus/], ['random&seed=x', /seed/], ['size=0&random', /size/]]) {
      await session(async (page) => {
        const text = await endedText(page);
        expect(/did not start/.test(text) && said.test(text), '?' + words + ': the view says ' + JSON.stringify(text));
        expect(!page.lines.includes('ball: '), '?' + words + ': a walk started');
        await clean(page, '?' + words);
        await clickControl(page, '#play-built-in');
        const walk = await newWalk(page, '?console');
        expect(walk[0].camera.join() === '1,0,1', 'the built-in walk after ?' + words + ' starts at ' + walk[0].camera);
        await clean(page, 'the built-in walk after ?' + words);
      }, { start: 'index.html?console&' + words });
    }
  },

  // The address starts a random maze of the seed and size it gives: the eye at its start cell (1, 1), and with
  // solid walls S held walks the maze's first corridor along +z to its end. Seed 8's maze of 15 x 11 cells
  // (15 a line, 11 lines) has row 1 open from (1, 1) to (1, 9) and a wall at (1, 10), so the eye stops 0.2
  // from that wall's face, at z = 9.3 (seed 7's stops at 1.3, its 11 x 15 at 1.3). Its rows, as the
  // generator makes them (maze_random.cpp):
  //   111111111211111
  //   1S0000000010001
  //   111111121010101 ...
  async TheAddressStartsARandomMazeOfItsSeed() {
    await session(async (page) => {
      const first = (await waitRecords(page, 2, 0))[0];
      expect(first.camera.join() === '1,0,1', 'the random maze starts the eye at ' + first.camera + ', not (1, 1)');
      await page.keyboard.down('s');
      let recs = await waitRecords(page, 10);
      // Until the eye has stood still for ten frames: the corridor's end, or a wall it met before.
      for (;;) {
        const last = recs.slice(-10).map((r) => r.camera[2]);
        if (last[9] > 1 && last.every((z) => z === last[0])) break;
        expect(last[9] < kSeed8Corridor + 1, 'S held walked the eye to z = ' + last[9] + ', past the corridor\'s end');
        recs = await waitRecords(page, 10);
      }
      await page.keyboard.up('s');
      const eye = recs[recs.length - 1].camera;
      expect(Math.abs(eye[2] - kSeed8Corridor) < 1e-4 && Math.abs(eye[0] - 1) < 1e-4,
             'S held along row 1 of seed 8\'s maze stopped the eye at ' + eye + ', not z = ' + kSeed8Corridor);
      await clean(page, 'the random maze');
    }, { start: 'index.html?console&random&seed=8&size=15x11&solid' });
  },

  // The built-in maze written out (mazes/builtin.txt), chosen with the file input, is drawn as any maze from
  // a file is (by what the eye sees) and gives the built-in walk's start view: docs/start_view.png, within
  // the margin web_test.mjs's StartViewMatchesTheReference holds the built-in walk to.
  async TheBuiltInMazesFileGivesTheStartView() {
    await session(async (page) => {
      await waitRecords(page, 2);
      step('setting the file input');
      await page.setInputFiles('#play-file', path.join(source, 'mazes/builtin.txt'));
      await page.waitForFunction(() => /^Chosen: builtin\.txt/.test(document.getElementById('play-note').textContent));
      await clickControl(page, '#play button[type=submit]');
      await newWalk(page, '?console&maze=builtin.txt');
      await waitRecords(page, 30);
      await page.evaluate(() => window.scrollTo(0, 0));
      const shot = await canvasShot(page, 'builtin-file');
      const out = execFileSync(env('MAZEWALK_PICTURE_DIFFERENCE'), [shot, path.join(source, 'docs/start_view.png')],
                               { encoding: 'utf8' });
      const m = /mean=([\d.]+) far=([\d.]+)/.exec(out);
      expect(m, 'picture_difference printed ' + out);
      console.log('the built-in maze\'s file against docs/start_view.png: mean ' + m[1] + ', far ' + m[2]);
      expect(Number(m[1]) < 0.5 && Number(m[2]) < 0.001,
             'the built-in maze from its file is ' + m[1] + ' (mean) and ' + m[2] + ' (share far) off the start view');
      await clean(page, 'the built-in maze\'s file');
    });
  },

  // M, a play option given: the map shows in the view's top right-hand corner (its square of 180 pixels, 10
  // from the edges: minimap.h) and hides again, the rest of the view as it was.
  async MTogglesTheMap() {
    await session(async (page) => {
      await waitRecords(page, 10);
      const plain = await canvasShot(page, 'no-map');
      await holdKey(page, 'm', 2);
      const mapped = await canvasShot(page, 'map');
      await holdKey(page, 'm', 2);
      const again = await canvasShot(page, 'no-map-again');
      const inCorner = changedShare(plain, mapped, kMapCorner);
      console.log('M changed ' + inCorner + ' of the corner');
      // 15 x 11 cells fill 180 x 132 pixels of the square, and the map's flat colours are the crate's own:
      // a third of it differs by more than 32 (measured 0.34 in Chromium).
      expect(inCorner > 0.1, 'M changed ' + inCorner + ' of the map\'s corner');
      expect(changedShare(plain, mapped, kBelowTheMap) < 0.001, 'M changed the view outside the map\'s corner');
      expect(changedShare(plain, again, kMapCorner) < 0.001, 'M again did not hide the map');
    }, { start: 'index.html?console&random&seed=8&size=15x11' });
  },

  // The form's solid walls: ticked, and a walk started from the form, W held into the start cell's crate
  // wall stops the eye 0.2 from the wall's face.
  async TheFormsSolidWallsStopTheWalk() {
    await session(async (page) => {
      await waitRecords(page, 2);
      await clickControl(page, '#play input[name=solid]');
      expect(await page.evaluate(() => document.querySelector('#play input[name=solid]').checked), 'the click ticked nothing');
      await clean(page, 'the form');
      await clickControl(page, '#play button[type=submit]');
      await newWalk(page, '?console&solid');
      await page.keyboard.down('w');
      await waitRecords(page, 60);  // a second's walk: 5 units where nothing stops it
      await page.keyboard.up('w');
      const recs = await waitRecords(page, 2);
      const eye = recs[recs.length - 1].camera;
      // x within 1e-4 of 1, not exactly: at yaw -90 the heading's x is a rounding residue (-4.4e-8), which a
      // long frame turns into a step of the last printed digit.
      expect(Math.abs(eye[2] - kStoppedAt) < 1e-4 && Math.abs(eye[0] - 1) < 1e-4,
             'W held into the start wall with solid walls left the eye at ' + eye + ', not z = ' + kStoppedAt);
      await clean(page, 'the solid walk');
    });
  },

  // A bad maze file, chosen with the form's file input: the view says what the program said, with the line
  // and column, and offers the built-in walk, which then starts.
  async ABadMazeFileSaysWhereAndTheWalkGoesOn() {
    const file = mazeFile('crooked.txt', '11111\n10001\n10x01\n11111\n');
    await session(async (page) => {
      await waitRecords(page, 2);
      step('setting the file input');
      await page.setInputFiles('#play-file', file);
      await page.waitForFunction(() => /^Chosen: crooked\.txt/.test(document.getElementById('play-note').textContent));
      await clickControl(page, '#play button[type=submit]');
      await page.waitForFunction(() => location.search === '?console&maze=crooked.txt');
      const text = await endedText(page);
      // The parser's line: the file's name, line 3, column 3 (the x), what is wrong.
      expect(/did not start/.test(text) && /crooked\.txt:3:3: \S/.test(text), 'the view says ' + JSON.stringify(text));
      expect(await page.locator('#play-built-in').isVisible(), 'no control to walk on');
      await clean(page, 'the bad file');
      await clickControl(page, '#play-built-in');
      const walk = await newWalk(page, '?console');
      expect(walk[0].camera.join() === '1,0,1', 'the built-in walk starts at ' + walk[0].camera);
    });
  },

  // A good maze file, chosen with the file input or dropped onto the page: its walk starts at its S, W
  // walks into its exit and the page says so with the time; the file is kept for a new walk of the tab
  // (ESC, "Walk again": a new load of the page), which starts at its S again.
  async AGoodMazeFileStartsItsMaze() {
    const file = mazeFile('small.txt', kSmallMaze);
    for (const how of ['chosen', 'dropped']) {
      await session(async (page) => {
        await waitRecords(page, 2);
        if (how === 'chosen') {
          step('setting the file input');
      await page.setInputFiles('#play-file', file);
          await page.waitForFunction(() => /^Chosen: small\.txt/.test(document.getElementById('play-note').textContent));
          await clickControl(page, '#play button[type=submit]');
        } else {
          // A drop as the browser gives one: a DataTransfer holding the file, in a user's act, as a real drop
          // is (here a click on the page's heading, which does nothing of its own). A drop made by a script
          // alone starts the walk with no user's act, and WebKitWebDriver then lost the new load now and then:
          // its next call never came back.
          step('dropping the file');
          await page.evaluate((text) => {
            const data = new DataTransfer();
            data.items.add(new File([text], 'small.txt', { type: 'text/plain' }));
            document.querySelector('h1').addEventListener('click', () => document.body.dispatchEvent(
              new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true })), { once: true });
          }, kSmallMaze);
          await clickControl(page, 'h1');
        }
        let walk = await newWalk(page, '?console&maze=small.txt');
        expect(walk[0].camera.join() === '3,0,2', how + ': the maze\'s walk starts at ' + walk[0].camera + ', not at its S');
        step('walking into the exit');
        await page.keyboard.down('w');
        await page.waitForFunction(() => !document.getElementById('play-status').hidden, null, { timeout: 60000 });
        await page.keyboard.up('w');
        const said = await page.locator('#play-status').textContent();
        expect(/exit/i.test(said) && /\d/.test(said), how + ': at the exit the page says ' + JSON.stringify(said));
        await clean(page, how);
        step('ending the walk');
        await page.keyboard.down('Escape');
        await page.waitLine(/^mazewalk: exit status/);
        await page.keyboard.up('Escape');
        await clickControl(page, '#again');
        walk = await newWalk(page, '?console&maze=small.txt');
        expect(walk[0].camera.join() === '3,0,2', how + ': walked again, the maze starts at ' + walk[0].camera);
        await clean(page, how + ', walked again');
      });
    }
  },
};

// What each case needs of the input (harness.mjs's kDriverGives).
const kNeeds = {
  TheAddressGivesTheProgramItsOptions: ['click'],
  TheAddressStartsARandomMazeOfItsSeed: ['keys'],
  MTogglesTheMap: ['keys'],
  TheBuiltInMazesFileGivesTheStartView: ['click'],
  TheFormsSolidWallsStopTheWalk: ['click', 'keys'],
  ABadMazeFileSaysWhereAndTheWalkGoesOn: ['click'],
  AGoodMazeFileStartsItsMaze: ['click', 'keys'],
};

const name = process.argv[2];
if (!(name in cases) || !['chromium', 'firefox', 'webkit'].includes(engine)) {
  console.error('usage: node play_test.mjs CASE [chromium|firefox|webkit] (cases: ' + Object.keys(cases).join(', ') + ')');
  process.exit(2);
}
try {
  await cases[name]();
  console.log('Web.' + name + ': passed in ' + engine + ' on ' + rasterizer);
  rmSync(work, { recursive: true, force: true });
  process.exit(0);  // a wait that lost its race (newWalk's) would hold the process until its time is out
} catch (error) {
  console.error('Web.' + name + ' failed in ' + engine + ' on ' + rasterizer + ': ' + (error instanceof Failure ? error.message : error.stack));
  console.error('files kept in ' + work);
  process.exit(1);
}
