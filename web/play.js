'use strict';
// The play options on the page. The address's words are the program's arguments, in their order:
// index.html?random&seed=7&size=31&solid starts the program as `mazewalk --random --seed=7 --size=31 --solid`
// (a word is an option, with its value in the same argument), so a wrong or unknown word gets the program's
// own one-line usage error, which the page then shows over the view with a way on. `console` is the page's
// own word (page.js) and is not handed on. A small form below the walk makes such an address and loads it.
//
// A maze file is chosen with the form's file input or dropped onto the page. It is read here and never leaves
// the browser: its bytes go into the program's in-memory file system as /mazes/NAME, and the address carries
// maze=NAME (--maze=/mazes/NAME). A new walk is a new load of the page (the program runs once a load), which
// loses that file system, so the bytes are kept in the tab's sessionStorage: "Walk again" and a reload walk
// the same maze, the file is gone with the tab, and no server ever holds it. Starting the program only once
// the form is used would keep nothing across a reload, and leave the default page different from today's.
// page.js calls mazewalkPlay.prepare(Module) before it starts the program.
window.mazewalkPlay = (function () {
  const kPageWords = ['console'];
  const kMazeFolder = '/mazes';
  const kStoreKey = 'mazewalk.maze';
  // The largest file kept: a maze of 1024 x 1024 cells with CRLF line ends and a byte-order mark is
  // 1024 * 1026 + 3 bytes (some 1.05 MB), so no maze the program takes is refused here. Kept one character
  // a byte, it is 2.2 MB of the 5 MB or more every engine gives an origin's sessionStorage.
  const kStoreBound = 1.1e6;  // bytes

  const address = new URLSearchParams(location.search);

  // A maze's name in the address is a file name in the maze folder, never a path: "../x" names "x".
  function mazeName(value) {
    return value.split('/').pop();
  }

  // The program's arguments for an address's words (location.search's form).
  function programArguments(search) {
    const args = [];
    for (const [word, value] of new URLSearchParams(search)) {
      if (kPageWords.includes(word)) continue;
      // One word, one argument: a value is never taken for an option of its own (?seed=--solid).
      if (value === '') args.push('--' + word);
      else args.push('--' + word + '=' + (word === 'maze' ? kMazeFolder + '/' + mazeName(value) : value));
    }
    return args;
  }

  // The kept file, { name, bytes } (bytes one character each, 0 to 255), or null.
  function keptFile() {
    try {
      const kept = JSON.parse(sessionStorage.getItem(kStoreKey) || 'null');
      return kept && typeof kept.name === 'string' && typeof kept.bytes === 'string' ? kept : null;
    } catch {
      return null;  // storage switched off, or not ours
    }
  }

  function toBinaryString(bytes) {
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    }
    return text;
  }

  function fromBinaryString(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  const args = programArguments(location.search);
  const named = address.has('maze') ? mazeName(address.get('maze')) : null;
  let lastErrorLine = '';
  let started = false;  // whether a frame's record came
  let status = null;

  function showStatus(text) {
    status.textContent = text;
    status.hidden = false;
  }

  // A line the program wrote on standard error. Its exit message ("mazewalk: exit reached in 12.3 s", also
  // the window's title) is said below the view; the seed it chose for a random maze goes into the form, so
  // that its Walk walks the same maze again.
  function onErrorLine(text) {
    lastErrorLine = text;
    if (/^mazewalk: exit reached in /.test(text)) showStatus('E' + text.slice('mazewalk: e'.length) + '.');
    const chosenSeed = /^mazewalk: random maze \S+, seed (\d+) /.exec(text);
    if (chosenSeed) seed.value = chosenSeed[1];
  }

  // Status 2 is the program's usage error (a bad word, a bad maze file), written before any window: the view
  // says what the program said and offers the built-in walk and the form, since a new load of the same
  // address would only say it again.
  function onNotStarted() {
    const ended = document.getElementById('ended');
    const text = document.getElementById('ended-text');
    text.textContent = 'The walk did not start. The program said: "' + lastErrorLine + '"';
    const kept = keptFile();
    if (named !== null && (!kept || kept.name !== named)) {
      text.textContent += ' A maze file chosen on this page is kept for this tab\'s walks only: choose it again below.';
    }
    document.getElementById('positions').textContent = 'No walk: the program did not start.';
    document.getElementById('again').hidden = true;
    if (!document.getElementById('play-built-in')) {
      const builtIn = document.createElement('button');
      builtIn.type = 'button';
      builtIn.id = 'play-built-in';
      builtIn.textContent = 'Walk the built-in maze';
      builtIn.addEventListener('click', () => go([]));
      const change = document.createElement('button');
      change.type = 'button';
      change.id = 'play-change';
      change.textContent = 'Choose other options';
      change.addEventListener('click', () => {
        form.scrollIntoView();
        form.querySelector('input').focus();
      });
      // Beside the trace's link, in "Walk again"'s place and look (page.css's #ended button).
      ended.querySelector('#again').after(builtIn, ' ', change);
    }
    document.getElementById('play-built-in').focus();
  }

  // The program's module, before it starts: its arguments, the kept maze file in its file system, and the
  // lines and the end it reports, seen here as well as by the page. "mazewalk" is its argv[0], as the
  // desktop's launcher names it, where emscripten would say "./this.program".
  function prepare(module) {
    if (!args.length) return;  // no word: the program is started as it always was
    module.arguments = args;
    module.thisProgram = 'mazewalk';
    module.preRun.push(() => {
      const kept = keptFile();
      module.FS.mkdir(kMazeFolder);
      if (kept && named !== null && kept.name === named) {
        module.FS.writeFile(kMazeFolder + '/' + kept.name, fromBinaryString(kept.bytes));
      }
    });
    const stderr = module.stderr;
    let line = [];
    module.stderr = (byte) => {
      if (byte !== null && byte !== 10) line.push(byte);
      if (byte === 10) {
        onErrorLine(new TextDecoder().decode(Uint8Array.from(line)));
        line = [];
      }
      stderr(byte);
    };
    const stdout = module.stdout;
    module.stdout = (byte) => {
      if (byte === 10) started = true;
      stdout(byte);
    };
    const onExit = module.onExit;
    module.onExit = (code) => {
      if (line.length) onErrorLine(new TextDecoder().decode(Uint8Array.from(line)));
      onExit(code);
      if (code === 2 && !started) onNotStarted();
    };
  }

  // A new load of the page with these words (the page's own kept).
  function go(words) {
    const own = kPageWords.filter((word) => address.has(word));
    const all = own.concat(words);
    location.assign(location.pathname + (all.length ? '?' + all.join('&') : ''));
  }

  // The form (index.html's #play), filled in from the address, so that it shows the walk's own options.
  const form = document.getElementById('play');
  const note = document.getElementById('play-note');
  const fileInput = document.getElementById('play-file');
  const seed = document.getElementById('play-seed');
  const size = document.getElementById('play-size');
  let chosen = null;  // { name, bytes } of a file chosen or dropped since the page loaded

  status = document.createElement('p');
  status.id = 'play-status';
  status.hidden = true;
  status.setAttribute('role', 'status');
  document.getElementById('stage').after(status);

  form.elements.solid.checked = address.has('solid');
  form.elements.kind.value = address.has('maze') ? 'file' : address.has('random') ? 'random' : 'built-in';
  if (address.has('seed')) seed.value = address.get('seed');
  if (address.has('size')) size.value = address.get('size');
  if (named !== null) {
    const kept = keptFile();
    document.getElementById('play-kept').textContent =
      kept && kept.name === named ? 'This walk\'s maze: ' + named + ' (kept in this tab).' : '';
  }
  if (args.length) {
    const controls = document.getElementById('controls');
    controls.append(' ', Object.assign(document.createElement('kbd'), { textContent: 'M' }), ' shows or hides the map.');
  }

  function say(text) {
    note.textContent = text;
  }

  // A file from the user's disk, read here, kept for the walks of this tab.
  async function take(file) {
    if (file.size > kStoreBound) {
      say(file.name + ' is ' + file.size + ' bytes: more than a maze of 1024 × 1024 cells can be, so it was not read.');
      return false;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    chosen = { name: mazeName(file.name) || 'maze.txt', bytes: toBinaryString(bytes) };
    form.elements.kind.value = 'file';
    say('Chosen: ' + chosen.name + ' (' + bytes.length + ' bytes, read on this page; it is not sent anywhere).');
    return true;
  }

  function walk() {
    const words = [];
    if (form.elements.solid.checked) words.push('solid');
    const kind = form.elements.kind.value;
    if (kind === 'random') {
      words.push('random');
      if (seed.value.trim()) words.push('seed=' + encodeURIComponent(seed.value.trim()));
      if (size.value.trim()) words.push('size=' + encodeURIComponent(size.value.trim()));
    } else if (kind === 'file') {
      const file = chosen || (keptFile() && named !== null && keptFile().name === named ? keptFile() : null);
      if (!file) {
        say('Choose a maze file first, or drop one onto the page.');
        fileInput.focus();
        return;
      }
      try {
        sessionStorage.setItem(kStoreKey, JSON.stringify(file));
      } catch (error) {
        say('The browser would not keep ' + file.name + ' for the walk (' + error.name + ').');
        return;
      }
      words.push('maze=' + encodeURIComponent(file.name));
    }
    go(words);
  }

  // Not submitted: the page's policy allows no form action, and the walk is a new load of the page.
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    walk();
  });
  fileInput.addEventListener('change', () => {
    if (fileInput.files.length) take(fileInput.files[0]);
  });
  // A file dropped anywhere on the page is read, not opened by the browser in the page's place, and walked.
  document.addEventListener('dragover', (event) => {
    if (event.dataTransfer && [...event.dataTransfer.types].includes('Files')) event.preventDefault();
  });
  document.addEventListener('drop', async (event) => {
    const files = event.dataTransfer ? event.dataTransfer.files : [];
    if (!files.length) return;
    event.preventDefault();
    if (await take(files[0])) walk();
  });

  return { prepare, programArguments };
})();
