// The page around the game: starts the program once the saved files are
// loaded from the browser's storage, and shows what the canvas cannot (the
// sound note, the end, a replay to save or open). window.quorblex is the
// handle tests and scripts use (see docs/web.md).
'use strict';

(function() {
  const HOME = '/home/web_user';
  const REPLAYS = HOME + '/.local/state/quorblex/replays';
  const STATS = '/tmp/quorblex.stats';
  const SHARED_REPLAY = '/tmp/shared.replay';
  const PENDING_REPLAY = 'quorblex-replay-to-play';
  // Far above any game's recording; what is larger is not one.
  const REPLAY_LIMIT = 16 << 20;
  const $ = (id) => document.getElementById(id);

  const api = {
    state: 'loading',
    exitStatus: undefined,
    error: '',
    // The newest recording's text, or '' when there is none.
    replayText() {
      const name = newestReplay();
      return name ? Module.FS.readFile(REPLAYS + '/' + name, {encoding: 'utf8'}) : '';
    },
    // The pacing figures, as QUORBLEX_STATS writes them, as an object.
    stats() {
      // A plain call, not ccall, which would take the program's sleep for its own.
      if (api.state === 'running') Module._quorblex_web_write_stats();
      let text = '';
      try {
        text = Module.FS.readFile(STATS, {encoding: 'utf8'});
      } catch (e) {
        return {};
      }
      const figures = {};
      for (const line of text.split('\n')) {
        const [name, ...rest] = line.trim().split(/\s+/);
        if (!name) continue;
        figures[name] = name === 'keys' ? rest : Number(rest[0]);
      }
      return figures;
    },
    audioState() {
      const audio = Module.SDL2 && Module.SDL2.audioContext;
      return audio ? audio.state : 'none';
    },
  };
  window.quorblex = api;

  function newestReplay() {
    let names = [];
    try {
      names = Module.FS.readdir(REPLAYS).filter((n) => n.endsWith('.replay'));
    } catch (e) {
      return '';
    }
    // Named by their start, so the newest sorts last.
    names.sort();
    return names.length ? names[names.length - 1] : '';
  }

  // A replay to play: one opened or dropped before the reload that plays
  // it, or the one ?replay= names. Only an http(s) address is fetched, and
  // what comes back is only ever handed to the program as a replay file.
  async function replayToPlay() {
    const pending = sessionStorage.getItem(PENDING_REPLAY);
    if (pending !== null) {
      sessionStorage.removeItem(PENDING_REPLAY);
      return pending;
    }
    const address = new URLSearchParams(location.search).get('replay');
    if (!address) return null;
    let url;
    try {
      url = new URL(address, location.href);
    } catch (e) {
      throw new Error('the replay address is not one: ' + address);
    }
    if (url.protocol !== 'https:' && url.protocol !== 'http:') throw new Error('a replay is fetched by http(s) only');
    const response = await fetch(url.href, {credentials: 'omit', redirect: 'follow'});
    if (!response.ok) throw new Error('the replay could not be fetched (' + response.status + ')');
    const text = await response.text();
    if (text.length > REPLAY_LIMIT) throw new Error('the replay at that address is too large to be one');
    return text;
  }

  function playReplayFile(file) {
    if (!file) return;
    if (file.size > REPLAY_LIMIT) {
      alert(file.name + ' is too large to be a replay.');
      return;
    }
    file.text().then((text) => {
      try {
        sessionStorage.setItem(PENDING_REPLAY, text);
      } catch (e) {
        alert(file.name + ' could not be handed to the game: ' + e.message);
        return;
      }
      // Without the address's own replay, which would come first otherwise.
      location.href = location.pathname;
    });
  }

  function showEnd(line) {
    api.state = 'ended';
    api.error = line || '';
    $('ended-line').textContent = line || '';
    $('ended').hidden = false;
    $('loading').hidden = true;
    $('sound-note').hidden = true;
    offerNewestReplay();
  }

  function offerNewestReplay() {
    const link = $('save-replay');
    const name = newestReplay();
    if (!name) return;
    const data = Module.FS.readFile(REPLAYS + '/' + name);
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([data], {type: 'text/plain'}));
    link.download = name;
    link.hidden = false;
  }

  // What the window machine hands over (web_library.js).
  const page = {
    offerFile(path) {
      const data = Module.FS.readFile(path);
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([data], {type: 'image/png'}));
      a.download = path.substring(path.lastIndexOf('/') + 1);
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 10000);
      Module.FS.unlink(path);
    },
    // The program ends: its last picture stays, with how it ended.
    ending(rgb, width, height, text, status) {
      if (rgb) showPicture(rgb, width, height);
      $('last-text').textContent = text.replace(/^\n+|\n+$/g, '');
      $('last-text').hidden = !text.trim();
      ended(status);
    },
  };

  function showPicture(rgb, width, height) {
    const canvas = $('last-picture');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    const image = context.createImageData(width, height);
    for (let i = 0; i < width * height; ++i) {
      const c = rgb[i];
      image.data[4 * i] = (c >> 16) & 255;
      image.data[4 * i + 1] = (c >> 8) & 255;
      image.data[4 * i + 2] = c & 255;
      image.data[4 * i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    canvas.hidden = false;
    $('canvas').hidden = true;
  }

  function ended(status) {
    if (api.state === 'ended') return;
    api.exitStatus = status;
    // The last words on standard error say why a run failed.
    showEnd(status === 0 ? '' : lastError || 'The game ended with status ' + status + '.');
  }

  let lastError = '';
  let quitStatus = 0;
  const Module = {
    canvas: $('canvas'),
    arguments: [],
    quorblexPage: page,
    noInitialRun: true,
    print(line) {
      console.log(line);
    },
    printErr(line) {
      console.warn(line);
      // "Runtime error NNN at PLACE." and the port's own one-line reports.
      if (line.trim()) lastError = line.trim();
    },
    preRun: [() => {
      const FS = Module.FS;
      FS.mkdirTree(HOME);
      FS.mount(IDBFS, {}, HOME);
      Module.addRunDependency('quorblex-saves');
      FS.syncfs(true, (err) => {
        if (err) console.warn('The saved files could not be loaded: ' + err);
        Module.removeRunDependency('quorblex-saves');
      });
      FS.mkdirTree('/tmp/pictures');
      Module.ENV.XDG_PICTURES_DIR = '/tmp/pictures';
      Module.ENV.QUORBLEX_STATS = STATS;
      Module.ENV.QUORBLEX_DATA = '/game';
    }],
    onRuntimeInitialized() {
      Module.FS.chdir('/game');
      replayToPlay().then((text) => {
        const args = [];
        if (text !== null) {
          Module.FS.writeFile(SHARED_REPLAY, text);
          args.push('--replay', SHARED_REPLAY);
        }
        start(args);
      }, (err) => {
        showEnd(err.message);
      });
    },
    onExit: ended,
    // Every exit of the program passes here, the one main's first wait
    // makes as well (the stack unwinds through main): see start().
    quit(status, toThrow) {
      quitStatus = status;
      throw toThrow;
    },
    onAbort(what) {
      api.exitStatus = -1;
      showEnd('The game stopped: ' + what);
    },
  };
  window.Module = Module;

  function start(args) {
    $('loading').hidden = true;
    api.state = 'running';
    $('canvas').focus();
    watchSound();
    try {
      Module.callMain(args);
    } catch (e) {
      if (!(e && e.name === 'ExitStatus')) throw e;
    }
    // A program that is not asleep now ended before its first wait (a
    // replay refused at the start, say).
    if (!Module.quorblexAsleep()) ended(quitStatus);
  }

  // Browsers let sound start only after the player's first key or click.
  function watchSound() {
    const timer = setInterval(() => {
      const state = api.audioState();
      if (state === 'running' || api.state === 'ended') {
        $('sound-note').hidden = true;
        clearInterval(timer);
      }
    }, 250);
  }

  // The program's exit unwinds through the browser's callback that woke it;
  // it is the end of the run, not an error of the page.
  window.addEventListener('error', (e) => {
    if (!e.error || e.error.name !== 'ExitStatus') return;
    e.preventDefault();
    ended(e.error.status);
  });

  $('play-again').addEventListener('click', () => location.reload());
  $('full-screen').addEventListener('click', () => {
    $('canvas').focus();
    if (document.fullscreenElement) document.exitFullscreen();
    else $('stage').requestFullscreen().catch(() => {});
  });
  $('replay-file').addEventListener('change', (e) => playReplayFile(e.target.files[0]));
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    playReplayFile(e.dataTransfer.files[0]);
  });
  // Keys go to the game wherever the page was clicked.
  $('stage').addEventListener('mousedown', () => $('canvas').focus());
  if (new URLSearchParams(location.search).has('replay')) $('save-replay').hidden = true;

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('service_worker.js').catch((e) => console.warn('No offline copy: ' + e));
  }
})();
