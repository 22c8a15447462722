// The game's page: starts the WebAssembly program on the canvas and does what
// the desktop's window manager would (scaling, fullscreen, focus), keeps the
// player's files in IndexedDB, and offers screenshots as downloads.
//
// Page parameters, for watching a tape and for tests:
//   ?level=NAME          play data/levels/NAME.json (niveau-foret, niveau-grotte, ...)
//   ?replay=NAME-or-URL  play a tape (a name: one of the game's own, "victoire")
//   &ticks=N             stop after N clock events, then publish the state and screenshot
//   &speed=K             K clock events a frame instead of real time (the same game, sooner)
//   &seed=S              seed the game
// window.vorn holds the page's view of the game: ticks(), paused(), frames(),
// state(), screen() ("title", "options", "playing"...), and once the game has
// finished, `finished` {status, state, screenshot}.
'use strict';

(function () {
  const WIDTH = 800;
  const HEIGHT = 448;
  const HOME = '/home/web_user';        // settings and progress: kept in IndexedDB
  const CAPTURES = '/tmp/captures';     // F12 writes here; each becomes a download
  const STATE_FILE = '/tmp/vorn-state.json';
  const SHOT_FILE = '/tmp/vorn-screenshot.png';

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const loadingText = document.getElementById('loading-text');
  const loadingBar = document.getElementById('loading-bar');
  const message = document.getElementById('message');
  const fullscreenButton = document.getElementById('fullscreen');

  const vorn = (window.vorn = {
    ticks: () => -1,
    paused: () => false,
    frames: () => 0,
    state: () => '',
    screen: () => '',
    finished: null,
    error: null,
  });

  function show(text, notice) {
    message.textContent = text;
    message.className = notice ? 'notice' : '';
    message.hidden = false;
  }

  function fail(text) {
    vorn.error = text;
    loading.hidden = true;
    show(text, false);
  }

  // ------------------------------------------------------------ what the browser can do

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('Ce navigateur ne sait pas exécuter WebAssembly : le jeu ne peut pas démarrer. ' +
         'Essayez un navigateur récent (Firefox, Chromium, Safari).');
    return;
  }
  // The program uses vector instructions, exceptions and memory.copy: three tiny
  // modules tell whether this browser knows them, before the download.
  const WASM_HEAD = [0, 97, 115, 109, 1, 0, 0, 0];
  const NEEDED = [
    [1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6, 0, 65, 0, 253, 15, 11],  // i8x16.splat
    [1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 8, 1, 6, 0, 6, 64, 25, 11, 11],  // try, catch_all
    [1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 5, 3, 1, 0, 0, 10, 14, 1, 12, 0, 65, 0, 65, 0, 65, 0, 252, 10, 0, 0, 11],  // memory.copy
  ];
  if (!NEEDED.every((body) => WebAssembly.validate(new Uint8Array([...WASM_HEAD, ...body])))) {
    fail('Ce navigateur est trop ancien pour ce jeu : son WebAssembly ne connaît pas encore les ' +
         'instructions vectorielles, les exceptions ou la copie de mémoire. ' +
         'Essayez une version récente de Firefox, Chromium ou Safari.');
    return;
  }
  const probe = document.createElement('canvas');
  const webgl = !!(probe.getContext('webgl') || probe.getContext('experimental-webgl'));

  // ------------------------------------------------------------ whole-factor scaling

  // Whole factors while the game fits once; a window smaller than the game shrinks it
  // to fit rather than cut it.
  function fit() {
    const room = stage.getBoundingClientRect();
    const fits = Math.min(room.width / WIDTH, room.height / HEIGHT);
    const scale = fits >= 1 ? Math.floor(fits) : Math.max(0.25, fits);
    stage.style.setProperty('--scale', String(scale));
    // Shrunk, the picture is smoothed: dropped columns would cut letters in half.
    stage.classList.toggle('shrunk', fits < 1);
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  // The game's own fullscreen (F11, the options) is the stage's too. A browser grants it
  // only just after a key or a click: one asked for before that (the setting, at
  // start-up) waits for the player's next key or click.
  let fullscreenWanted = false;
  function setPageFullscreen(on) {
    fullscreenWanted = false;
    if (!on) {
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    } else if (!document.fullscreenElement && stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {
        fullscreenWanted = true;
      });
    }
  }
  for (const type of ['keydown', 'mousedown']) {
    window.addEventListener(type, () => fullscreenWanted && setPageFullscreen(true), true);
  }

  fullscreenButton.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
    canvas.focus();
  });

  // Keys go to the game once the page is clicked; the browser's own uses of
  // the game's keys (F5 reload, F11, F12, scrolling by arrows and space) stay off.
  stage.addEventListener('mousedown', () => canvas.focus());
  const GAME_KEYS = ['F5', 'F11', 'F12', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' '];
  window.addEventListener('keydown', (e) => {
    if (GAME_KEYS.includes(e.key) && !(e.target instanceof HTMLButtonElement)) e.preventDefault();
  }, true);

  // ------------------------------------------------------------ page parameters

  const params = new URLSearchParams(location.search);
  const replay = params.get('replay');
  const args = ['--data', '/data'];
  const numberParam = (name) => {
    const text = params.get(name);
    return text !== null && /^\d+$/.test(text) ? text : null;
  };
  const ticks = numberParam('ticks');
  const speed = numberParam('speed');
  const seed = numberParam('seed');
  const level = params.get('level');
  if (level !== null) {
    if (!/^[A-Za-z0-9_-]+$/.test(level)) {
      fail('Nom de niveau invalide : ' + level + ' (lettres, chiffres, - et _ seulement)');
      return;
    }
    args.push('--level', '/data/levels/' + level + '.json');
  }
  let tapeUrl = null;
  if (replay !== null) {
    // A bare name is one of the game's own tapes; anything else is fetched (same site only).
    if (/^[A-Za-z0-9_-]+$/.test(replay)) {
      args.push('--replay', '/tapes/' + replay + '.tape');
    } else {
      tapeUrl = new URL(replay, location.href);
      if (tapeUrl.origin !== location.origin) {
        fail('La bande doit venir de ce site : ' + replay);
        return;
      }
      args.push('--replay', '/tmp/replay.tape');
    }
  }
  if (ticks !== null) args.push('--ticks', ticks, '--state', STATE_FILE, '--screenshot', SHOT_FILE);
  if (seed !== null) args.push('--seed', seed);

  // ------------------------------------------------------------ the program

  let module = null;
  let syncing = true;  // until IndexedDB's files are in
  let syncAgain = false;

  // Written files reach IndexedDB soon after, one sync at a time.
  function syncHome() {
    if (!module) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn('vorn: réglages non enregistrés dans le navigateur', err);
      vorn.synced = (vorn.synced || 0) + 1;
      if (syncAgain) {
        syncAgain = false;
        syncHome();
      }
    });
  }

  function download(path) {
    const bytes = module.FS.readFile(path);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    link.download = path.slice(path.lastIndexOf('/') + 1);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    module.FS.unlink(path);
  }

  // Files written under HOME go to IndexedDB; files written under CAPTURES are
  // offered as downloads (and then forgotten).
  const writing = new Set();
  let populating = false;  // IndexedDB's own files coming in are no news
  function written(path) {
    if (populating) return;
    if (path.startsWith(HOME + '/')) setTimeout(syncHome, 0);
    else if (path.startsWith(CAPTURES + '/') && path.endsWith('.png')) setTimeout(() => download(path), 0);
  }

  function toDataUrl(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return 'data:image/png;base64,' + btoa(text);
  }

  function finished(status) {
    const FS = module.FS;
    const result = {status: status, state: null, screenshot: null};
    try {
      result.state = FS.readFile(STATE_FILE, {encoding: 'utf8'});
      result.screenshot = toDataUrl(FS.readFile(SHOT_FILE));
    } catch (e) {
      // no --ticks: nothing asked for
    }
    vorn.finished = result;
    if (ticks === null) {
      // The player quit (the menu's "Quitter", Ctrl+Q): the page offers the game again.
      show('Vous avez quitté le jeu.', false);
      const again = document.createElement('button');
      again.type = 'button';
      again.id = 'again';
      again.textContent = 'Rejouer';
      again.addEventListener('click', () => location.reload());
      message.append(document.createElement('br'), again);
      again.focus();
    }
  }

  const config = {
    canvas: canvas,
    arguments: args,
    noExitRuntime: true,
    print: (text) => console.log(text),
    // The game's own report of what stopped it (a missing level, say) goes on the page too.
    printErr: (text) => {
      console.warn(text);
      if (/^Erreur d'application/.test(text)) fail(text);
      else if (vorn.error && /^\(dossier des données/.test(text)) fail(vorn.error + ' ' + text);
    },
    // "Downloading data... (loaded/total)" while the data comes, "" when done.
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m) {
        const percent = Math.round((100 * Number(m[1])) / Math.max(1, Number(m[2])));
        loadingBar.style.width = percent + '%';
        loading.setAttribute('aria-valuenow', String(percent));
        loadingText.textContent = 'Chargement… ' + percent + ' %';
      }
    },
    onGameFinished: (status) => finished(status),
    setPageFullscreen: setPageFullscreen,
    onAbort: (what) => fail('Le jeu s\'est arrêté : ' + what),
    preRun: [(m) => {
      const FS = m.FS;
      m.ENV.SDL_VIDEODRIVER = 'emscripten';
      // The canvas stays the game's own size: the page scales it (a window's size setting has no say here).
      m.ENV.SDL_DISPLAY_USABLE_BOUNDS = '0,0,' + WIDTH + ',' + HEIGHT;
      m.ENV.XDG_PICTURES_DIR = CAPTURES;
      if (speed !== null) m.ENV.VORN_TICKS_PER_FRAME = speed;
      FS.mkdirTree(CAPTURES);
      FS.mkdirTree(HOME);
      FS.mount(m.IDBFS, {}, HOME);
      module = m;
      // The game's writes end with a close (a screenshot) or a rename (the
      // atomic writer): the file system's own calls, watched.
      const {write, close, rename} = FS;
      FS.write = (stream, ...rest) => {
        writing.add(stream.path);
        return write(stream, ...rest);
      };
      FS.close = (stream) => {
        const file = stream.path;
        const result = close(stream);
        if (writing.delete(file)) written(file);
        return result;
      };
      FS.rename = (from, to) => {
        const result = rename(from, to);
        written(to);
        return result;
      };
      m.addRunDependency('vorn-home');
      populating = true;
      FS.syncfs(true, (err) => {
        if (err) console.warn('vorn: IndexedDB indisponible, réglages non conservés', err);
        populating = false;
        syncing = false;
        m.removeRunDependency('vorn-home');
      });
      if (tapeUrl) {
        m.addRunDependency('vorn-tape');
        fetch(tapeUrl).then((r) => {
          if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
          return r.arrayBuffer();
        }).then((buffer) => {
          FS.writeFile('/tmp/replay.tape', new Uint8Array(buffer));
          m.removeRunDependency('vorn-tape');
        }).catch((e) => fail('Bande introuvable : ' + replay + ' (' + e.message + ')'));
      }
    }],
    onRuntimeInitialized: () => {
      loading.hidden = true;
      if (!webgl) show('WebGL est indisponible : le jeu s\'affiche sans accélération.', true);
      canvas.focus();
    },
  };

  // Browsers start sound only after the player has done something.
  function startSound() {
    const audio = module && module.SDL2 && module.SDL2.audioContext;
    if (audio && audio.state === 'suspended') audio.resume();
  }
  for (const type of ['keydown', 'mousedown', 'touchstart']) window.addEventListener(type, startSound, true);

  if (typeof VornPlateformer !== 'function') {
    fail('Le programme du jeu (vorn-plateformer.js) est introuvable à côté de cette page.');
    return;
  }
  VornPlateformer(config).then((m) => {
    module = m;
    vorn.ticks = () => m._vorn_ticks();
    vorn.paused = () => m._vorn_paused() !== 0;
    vorn.frames = () => m._vorn_frames();
    vorn.state = () => m.UTF8ToString(m._vorn_state());
    vorn.screen = () => m.UTF8ToString(m._vorn_screen());
    vorn.module = m;
  }, (e) => fail('Le jeu n\'a pas pu démarrer : ' + e));
})();
