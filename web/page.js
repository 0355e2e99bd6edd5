'use strict';
// The page around the program (mazewalk.js, built by emscripten): it fetches the four files the program
// reads, starts it on the canvas, keeps everything it prints on standard output (the trace, and the start-up
// messages before it) for download, shows the latest positions and the messages, and says when the walk
// has ended or could not start. Opened as index.html?console, it also writes every line the program prints
// to the browser's console as it comes: scripts and tests follow the walk that way.
(function () {
  // The files the program opens as "../NAME" from its working folder, "/", where ".." is "/" again.
  const kFiles = ['vertexshader.vs', 'fragmentshader.glsl', 'container.jpg', 'awesomeface.png'];
  // The trace grows by about 18 MB an hour at 60 frames a second. Past this bound nothing more is kept: the
  // download then holds the trace from the start up to its last whole record that fitted (some 3.5 hours),
  // as the desktop program's trace file ends on the last whole record a full disk let it write. The walk,
  // the positions shown and the console's lines go on. A test may set a smaller bound before this script.
  const kTraceBound = window.mazewalkTraceBound || 64 * 1024 * 1024;  // bytes
  const kBlockBytes = 1 << 20;  // the kept output is stored in blocks of this size
  const kRecordLines = 8;  // "ball: ", x, y, z, "camera: ", x, y, z
  const echo = new URLSearchParams(location.search).has('console');

  const canvas = document.getElementById('canvas');
  const clickHint = document.getElementById('click');
  const ended = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const positions = document.getElementById('positions');
  const messages = document.getElementById('messages');
  const decoder = new TextDecoder();
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());  // the right button is the walk's

  // A phone or a tablet has no pointer to lock and no keys to walk with. Touch controls would be a second way
  // to walk, which the desktop program does not have; the page says plainly what the walk needs instead, and
  // the program is told not to ask for the pointer on a tap. The view still shows, and a device with a mouse
  // beside its touch screen walks as any other.
  const noMouse = !matchMedia('(any-pointer: fine)').matches;
  if (noMouse) {
    document.getElementById('controls').textContent = 'The walk needs a keyboard and a mouse: on this device ' +
      'the view shows, but nothing here can walk or look around. Open the page on a computer to walk.';
    clickHint.firstElementChild.textContent = 'needs a keyboard and a mouse';
  }

  // Standard output as the program wrote it, byte for byte, up to the bound.
  const kept = { blocks: [], block: new Uint8Array(kBlockBytes), used: 0, bytes: 0, full: false };
  function keep(lines) {
    let length = 0;
    for (const line of lines) length += line.length;
    if (kept.full || kept.bytes + length > kTraceBound) {
      if (!kept.full) {
        kept.full = true;
        showMessage('The trace reached its bound of ' + kTraceBound + ' bytes after ' + frames +
                    ' frames: later frames are shown but not kept for the download.');
      }
      return;
    }
    for (const line of lines) {
      let at = 0;
      while (at < line.length) {
        if (kept.used === kBlockBytes) {
          kept.blocks.push(kept.block);
          kept.block = new Uint8Array(kBlockBytes);
          kept.used = 0;
        }
        const n = Math.min(line.length - at, kBlockBytes - kept.used);
        kept.block.set(line.subarray(at, at + n), kept.used);
        kept.used += n;
        at += n;
      }
    }
    kept.bytes += length;
  }

  function download(event) {
    event.preventDefault();
    const parts = kept.blocks.concat([kept.block.subarray(0, kept.used)]);
    const url = URL.createObjectURL(new Blob(parts, { type: 'text/plain' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = 'mazewalk-trace.txt';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);  // the download has its own copy by then
  }
  for (const link of document.querySelectorAll('a.download')) link.addEventListener('click', download);
  document.getElementById('again').addEventListener('click', () => location.reload());

  function showMessage(text) {
    messages.hidden = false;
    messages.textContent += text + '\n';
  }

  // Standard output, a byte at a time (as emscripten hands a device's writes on), cut into lines. A frame's
  // eight lines form its record; any other line is a message (a shader's report, "Failed to load texture").
  let frames = 0;
  let pending = [];  // the bytes of the line being written
  let record = null;  // the lines of the record being written
  function onLine(bytes, text) {
    if (echo) console.log(text);
    if (record === null && text === 'ball: ') record = [];
    if (record === null) {
      keep([bytes]);
      showMessage(text);
      return;
    }
    record.push({ bytes, text });
    if (record.length < kRecordLines) return;
    keep(record.map((line) => line.bytes));
    frames += 1;
    const v = record.map((line) => line.text.slice(2));
    positions.textContent = 'frame ' + frames + '\nball:   x ' + v[1] + '  y ' + v[2] + '  z ' + v[3] +
                            '\ncamera: x ' + v[5] + '  y ' + v[6] + '  z ' + v[7];
    record = null;
  }
  function takeLine() {
    const bytes = Uint8Array.from(pending);
    pending = [];
    const text = decoder.decode(bytes.subarray(0, bytes.length - (bytes[bytes.length - 1] === 10 ? 1 : 0)));
    onLine(bytes, text);
  }
  function onStdout(byte) {
    if (byte === null) return;  // a flush: lines are taken as they end
    pending.push(byte);
    if (byte === 10) takeLine();
  }
  let errorLine = [];
  function takeErrorLine() {
    const text = decoder.decode(Uint8Array.from(errorLine));
    errorLine = [];
    if (echo) console.error(text);
    showMessage(text);
  }
  function onStderr(byte) {
    if (byte === null) return;
    if (byte !== 10) {
      errorLine.push(byte);
      return;
    }
    takeErrorLine();
  }

  // The pointer is the walk's once the browser has granted it, which it does only on a click.
  function showClickHint() {
    clickHint.hidden = document.pointerLockElement === canvas || !ended.hidden;
  }
  document.addEventListener('pointerlockchange', showClickHint);

  // The program's end: ESC (status 0, or 1 when the trace stopped short), or a start that failed (-1).
  // Lines the program left without a line break ("failed to create window" is one) are taken at its end.
  function takeLastLines() {
    if (pending.length) takeLine();
    if (errorLine.length) takeErrorLine();
  }
  function showEnded(text) {
    if (document.pointerLockElement === canvas) document.exitPointerLock();
    endedText.textContent = text;
    ended.hidden = false;
    document.title = 'mazewalk (ended)';
    showClickHint();
    document.getElementById('again').focus();  // Enter or SPACE walks again; Tab reaches the download
  }

  // The walk could not start (no WebGL 2, or the page opened from a file): the page says why, and offers
  // nothing that cannot work. There is no trace to download, "Walk again" would come back here, and nothing
  // is loading.
  function showNotStarted(text) {
    for (const control of document.querySelectorAll('a.download, #again')) {
      (control.closest('p:not(#ended-text)') || control).hidden = true;
    }
    positions.hidden = true;
    showEnded(text);
  }

  function onExit(status) {
    takeLastLines();
    const output = messages.textContent;
    if (output.includes('failed to create window')) {
      showNotStarted(noWebGL2() + ' The program said: "failed to create window".');
    } else if (output.includes('failed to initlize glad')) {
      showNotStarted('The browser\'s WebGL 2 lacks what mazewalk needs. The program said: "failed to initlize glad".');
    } else {
      showEnded('The walk has ended (ESC), after ' + frames + ' frames; exit status ' + status + '.');
    }
    if (echo) console.log('mazewalk: exit status ' + status);
  }

  // A trap or an uncaught error in the program: no frame comes after it, so the page says the walk is over.
  function onAbort(what) {
    takeLastLines();
    showMessage('The program stopped: ' + what);
    showEnded('The walk has ended: the program stopped, after ' + frames + ' frames (' + what + ').');
    if (echo) console.error('mazewalk: aborted: ' + what);
  }

  // WebGL 2 is asked for before the program starts: where the browser has none, the program would fail to
  // make its window and say so, but where WebGL is off altogether (WebKit's setting) emscripten's own context
  // code meets no WebGLRenderingContext to test against and throws before the program can report anything.
  // A refused context's reason (webglcontextcreationerror's statusMessage) is kept: it tells a graphics
  // driver the browser blocks from one switched off.
  let webglRefusal = '';
  function hasWebGL2() {
    try {
      const probe = document.createElement('canvas');
      probe.addEventListener('webglcontextcreationerror', (event) => { webglRefusal = event.statusMessage || ''; });
      return typeof WebGL2RenderingContext !== 'undefined' && !!probe.getContext('webgl2');
    } catch {
      return false;
    }
  }
  // What the user can do about it. A context refused with a reason (webglcontextcreationerror) is an engine
  // that has WebGL 2 but will not run it on this machine's graphics: Chromium and Firefox each keep a list of
  // graphics drivers they block, and a setting that overrides it. No reason: WebGL is switched off.
  function noWebGL2() {
    const text = 'This browser has no WebGL 2 to give the page, and mazewalk draws with WebGL 2.';
    const chromium = /Chrome\//.test(navigator.userAgent), firefox = /Firefox\//.test(navigator.userAgent);
    if (webglRefusal && chromium) {
      return text + ' Chromium will not run WebGL on this machine\'s graphics driver (it blocks some drivers): ' +
        'at chrome://flags, enable "Override software rendering list" (#ignore-gpu-blocklist) and relaunch; ' +
        'chrome://gpu says why.';
    }
    if (webglRefusal && firefox) {
      return text + ' Firefox will not run WebGL on this machine\'s graphics driver (it blocks some drivers): ' +
        'in about:config, set webgl.force-enabled to true, then reload.';
    }
    if (webglRefusal) return text + ' The browser refused it on this machine\'s graphics: ' + webglRefusal;
    return text + ' It may be switched off in the browser\'s settings (Firefox: webgl.disabled in ' +
      'about:config; WebKit: "Enable WebGL").';
  }

  function start(files) {
    if (!hasWebGL2()) {
      showNotStarted(noWebGL2() + ' The walk was not started.');
      if (echo) console.log('mazewalk: not started: no WebGL 2');
      return;
    }
    window.Module = {
      canvas,
      mazewalkNoMouse: noMouse,
      stdout: onStdout,
      stderr: onStderr,
      onExit,
      onAbort,
      preRun: [() => {
        for (const file of files) {
          if (file.bytes) window.Module.FS.writeFile('/' + file.name, file.bytes);
        }
      }],
    };
    if (window.mazewalkPlay) window.mazewalkPlay.prepare(window.Module);  // the address's options (play.js)
    const script = document.createElement('script');
    script.src = window.mazewalkProgram || 'mazewalk.js';  // the benchmark's companion, where it sets one
    document.body.appendChild(script);
  }

  // Opened from a file (file://), the browser refuses the page's fetches of its own files, the program's
  // included: nothing would start, and only the console would say why.
  if (location.protocol === 'file:') {
    showNotStarted('This page must be served over HTTP to run: a browser refuses its files to a page opened ' +
                   'from a folder. In the source tree, "script/web --serve" builds the page and serves it; ' +
                   'then open http://127.0.0.1:8000/ in the browser.');
    if (echo) console.log('mazewalk: not started: opened from a file');
    return;
  }

  // A file the site does not serve is left out of the program's folder: the program reports it as it does on
  // the desktop ("Failed to load texture", or the shader's report) and walks on.
  Promise.all(kFiles.map((name) =>
    fetch(name).then((response) => (response.ok ? response.arrayBuffer() : null), () => null)
      .then((buffer) => ({ name, bytes: buffer ? new Uint8Array(buffer) : null }))))
    .then(start);
})();
