// The page's frame rate (script/bench --web): in one engine (chromium headless, firefox or webkit on a
// private Xvfb: tests/web/harness.mjs), beside that engine's own empty WebGL 2 page's animation-frame rate
// (the most any page gets there), at the start view and at the ten slowest views of the desktop sweep
// (build/sweep.tsv, two cores), on one rasterizer (chromium's; the others draw with llvmpipe) and the cores
// this process may use (script/bench runs it once for each, under taskset for two cores). Prints one JSON
// line of figures:
//   node web_bench.mjs ENGINE RASTERIZER SECONDS VIEWS_JSON NODE_MODULES SITE BENCH_PAGE_DIR
// Each figure is frames counted over SECONDS after a second's warm-up; nothing about time is asserted.
//   node web_bench.mjs --mazes ENGINE RASTERIZER SECONDS QUERIES_JSON NODE_MODULES SITE
// instead opens the program's own page once for each address query of QUERIES_JSON ("" for the built-in
// walk, "?random&seed=1&size=1001" for a maze: the play options' words) and counts its start view's frames.
// Prints one JSON line: { engine, rasterizer, mazes: [{ query, fps }, ...] }.
import { readdirSync, readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { openEngine, serve } from '../../tests/web/harness.mjs';

const mazesMode = process.argv[2] === '--mazes';
const [engine, rasterizer, secondsText, viewsJson, nodeModules, site, benchDir] = process.argv.slice(mazesMode ? 3 : 2);
const seconds = Number(secondsText);
const views = JSON.parse(viewsJson);  // [[i, j, heading], ...], or with --mazes the address queries

const kEmptyPage = `<!doctype html><title>empty</title><canvas width="800" height="600"></canvas><script>
  const gl = document.querySelector('canvas').getContext('webgl2');
  window.frameCount = 0;
  function frame() {
    gl.clearColor(0.2, 0.3, 0.3, 1);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    window.frameCount += 1;
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
</script>`;

// Frames a second from a counter the page keeps, over `seconds` after one second's warm-up.
async function rate(page, count) {
  await page.waitForTimeout(1000);  // warm-up: the first frames compile shaders; the clock is what is measured
  const a = await page.evaluate(count);
  await page.waitForTimeout(seconds * 1000);  // the measured span itself
  const b = await page.evaluate(count);
  return (b.frames - a.frames) / ((b.at - a.at) / 1000);
}

// The frame count the page shows on its positions line.
const positionsCount = () => ({ frames: Number(/^frame (\d+)/.exec(document.getElementById('positions').textContent)[1]),
                                at: performance.now() });

// The memory of this process's descendants (the engine's processes), from /proc, in MB: the renderer's and
// the GPU process's resident peaks (VmHWM: the page's program runs in the one, its rasterizer in the
// other), and all the processes' proportional share now (Pss: shared pages counted once in all).
function engineMemory() {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync('/proc/' + name + '/stat', 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone meanwhile */ }
  }
  const ours = (pid) => { for (let p = pid; p > 1; p = parents.get(p) || 0) if (p === process.pid) return true; return false; };
  const kb = (text, field) => Number((new RegExp(field + ':\\s+(\\d+)').exec(text) || [0, 0])[1]);
  const out = { rendererPeakMb: 0, gpuPeakMb: 0, pssMb: 0 };
  for (const pid of parents.keys()) {
    if (pid === process.pid || !ours(pid)) continue;
    try {
      const command = readFileSync('/proc/' + pid + '/cmdline', 'latin1');
      const peak = kb(readFileSync('/proc/' + pid + '/status', 'utf8'), 'VmHWM') / 1024;
      if (command.includes('--type=renderer')) out.rendererPeakMb = Math.max(out.rendererPeakMb, peak);
      if (command.includes('--type=gpu-process')) out.gpuPeakMb = Math.max(out.gpuPeakMb, peak);
      out.pssMb += kb(readFileSync('/proc/' + pid + '/smaps_rollup', 'utf8'), 'Pss') / 1024;
    } catch { /* gone meanwhile */ }
  }
  return out;
}

// The frames the page counts (its positions line) over `ms` of the page's own clock after `warmupFrames`,
// timed in the page from one animation frame in which the count moved to another: whole frames, no
// round trip in the span.
const pageRate = ([warmupFrames, ms]) => new Promise((resolve) => {
  const count = () => Number((/^frame (\d+)/.exec(document.getElementById('positions').textContent) || [0, 0])[1]);
  let seen = count(), moved = 0, from = null;
  function tick(now) {
    const frames = count();
    if (frames !== seen) {
      seen = frames;
      moved += 1;
      if (from === null && moved > warmupFrames) from = { frames, now };
      else if (from !== null && now - from.now >= ms) {
        resolve((frames - from.frames) / ((now - from.now) / 1000));
        return;
      }
    }
    requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);
});

if (mazesMode) {
  // KINDS_JSON: [{ name, query, file, cells }]: the page's address words, a maze file handed to the page as
  // play.js takes one (its tab's sessionStorage, put there before the page's scripts run), and the open cells
  // the sweep visits (0: the start view alone).
  const kinds = views;
  const server = await serve(site, {
    'mazewalk-bench.js': readFileSync(path.join(benchDir, 'mazewalk-bench.js')),
    'mazewalk-bench.wasm': readFileSync(path.join(benchDir, 'mazewalk-bench.wasm')),
  });
  const out = { engine, rasterizer, mazes: [] };
  const load = () => os.loadavg()[0];
  try {
    for (const kind of kinds) {
      // The first frame's record is seen as the page writes it (a mutation of the positions line), on the
      // page's clock from the navigation's start: fetching, compiling, the maze made or read, start-up.
      let init = "window.mazewalkProgram = 'mazewalk-bench.js';\n" +
        "window.__benchFirstFrame = null;\n" +
        "new MutationObserver((_, observer) => {\n" +
        "  const p = document.getElementById('positions');\n" +
        "  if (p && /^frame \\d+/.test(p.textContent)) { window.__benchFirstFrame = performance.now(); observer.disconnect(); }\n" +
        "}).observe(document, { subtree: true, childList: true, characterData: true });\n";
      if (kind.file) {
        const bytes = readFileSync(kind.file).toString('latin1');
        init += 'sessionStorage.setItem(' + JSON.stringify('mazewalk.maze') + ', ' +
                JSON.stringify(JSON.stringify({ name: path.basename(kind.file), bytes })) + ');\n';
      }
      const program = await openEngine(engine, { nodeModules, rasterizer, url: server.url, start: 'index.html' + kind.query,
                                                 init });
      try {
        const { page } = program;
        // Or the walk did not start (a bad word, the maze file not found): the page says why, and so does this.
        await page.waitForFunction(() => window.__benchFirstFrame !== null || !document.getElementById('ended').hidden,
                                   null, { timeout: 180000 });
        if (await page.evaluate(() => window.__benchFirstFrame === null)) {
          throw new Error(kind.name + ': ' + await page.evaluate(() => document.getElementById('ended').textContent.trim()));
        }
        const figure = { name: kind.name, query: kind.query, startupMs: await page.evaluate(() => window.__benchFirstFrame),
                         startupLoad: load() };
        await page.waitForTimeout(1000);  // the start's chunks all built, the shaders' first use behind
        Object.assign(figure, { atStart: engineMemory(), heapMb: await page.evaluate(() => Module.HEAP8.length / 1048576) });
        figure.startFps = await page.evaluate(pageRate, [4, seconds * 1000]);
        figure.startLoad = load();
        figure.views = [];
        if (kind.cells > 0) {
          const words = await page.evaluate((q) => window.mazewalkPlay.programArguments(q).join('\n'), kind.query);
          const cells = await page.evaluate(([w, n]) => Module.ccall('benchMazeViews', 'string', ['string', 'number'], [w, n]),
                                            [words, kind.cells]);
          if (!cells) throw new Error('no views for ' + kind.name);
          for (const cell of cells.split(';')) {
            const [i, j] = cell.split(' ').map(Number);
            for (const [h, heading] of ['+x', '-x', '+z', '-z'].entries()) {
              const placed = await page.evaluate(([i, j, h]) => Module.ccall('benchPlaceView', 'number',
                                                                             ['number', 'number', 'string'], [i, j, h]),
                                                 [i, j, heading]);
              if (!placed) throw new Error('no view ' + heading);
              // A new cell's first view builds the chunks round it, four a frame beyond those in view: it waits
              // for them; the cell's other headings find them built.
              figure.views.push({ i, j, heading, fps: await page.evaluate(pageRate, [h === 0 ? 30 : 6, seconds * 1000]) });
            }
          }
          figure.sweepLoad = load();
          Object.assign(figure, { afterSweep: engineMemory(),
                                  heapMbAfter: await page.evaluate(() => Module.HEAP8.length / 1048576) });
        }
        const errors = page.errors.join('\n');
        if (errors) throw new Error(kind.name + ': ' + errors);
        out.mazes.push(figure);
        console.error(kind.name + ' done');
      } finally {
        await program.close();
      }
    }
  } finally {
    await server.close();
  }
  console.log(JSON.stringify(out));
  process.exit(0);
}

const server = await serve(site, {
  'empty.html': Buffer.from(kEmptyPage),
  'mazewalk-bench.js': readFileSync(path.join(benchDir, 'mazewalk-bench.js')),
  'mazewalk-bench.wasm': readFileSync(path.join(benchDir, 'mazewalk-bench.wasm')),
}, { probe: "window.mazewalkProgram = 'mazewalk-bench.js'" });
const out = { engine, rasterizer, renderer: '', empty: 0, start: 0, views: [] };
try {
  // Each page in an engine of its own, started afresh: neither page's frames share the engine's time.
  const empty = await openEngine(engine, { nodeModules, rasterizer, url: server.url, start: 'empty.html' });
  try {
    out.renderer = await empty.page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl2');
      const info = gl.getExtension('WEBGL_debug_renderer_info');
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
    });
    out.empty = await rate(empty.page, () => ({ frames: window.frameCount, at: performance.now() }));
  } finally {
    await empty.close();
  }

  // The program's page without ?console: its frames are counted from the positions line it shows.
  const program = await openEngine(engine, { nodeModules, rasterizer, url: server.url, start: 'index.html',
                                             init: "window.mazewalkProgram = 'mazewalk-bench.js'" });
  try {
    const { page } = program;
    await page.waitForFunction(() => /^frame \d+/.test(document.getElementById('positions').textContent));
    const count = () => ({ frames: Number(/^frame (\d+)/.exec(document.getElementById('positions').textContent)[1]),
                           at: performance.now() });
    out.start = await rate(page, count);
    for (const [i, j, heading] of views) {
      const placed = await page.evaluate(([i, j, h]) => Module.ccall('benchPlaceView', 'number',
                                                                     ['number', 'number', 'string'], [i, j, h]),
                                         [i, j, heading]);
      if (!placed) throw new Error('no view ' + heading);
      out.views.push({ i, j, heading, fps: await rate(page, count) });
    }
  } finally {
    await program.close();
  }
} finally {
  await server.close();
}
console.log(JSON.stringify(out));
