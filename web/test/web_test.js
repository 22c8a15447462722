// The browser build in headless Chromium (Debian's, through playwright-core):
//   node web_test.js SITE_URL NATIVE_GAME SOURCE_DIR OUT_DIR
// Checks the first frame (the title), its menu by keys, mouse and pad, the fox
// moving on Right and on a pad's d-pad, the ?level= parameter, the won tape's
// states and screenshots against the native headless program's, the clock
// stopping while the tab is hidden, settings (M's, the options') kept across a
// reload, F12's download and the messages of a browser that cannot run the
// game. Every wait is on something the page shows (a frame, a tick, a file), bounded.
'use strict';

const assert = require('assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const {launchBrowser} = require('./browser');

const [siteUrl, nativeGame, sourceDir, outDir] = process.argv.slice(2);
const FIRST_FRAME_BOUND_MS = 20000;  // a cold start on a busy two-core machine
const WAIT_MS = 60000;
// The tests that play go straight to the forest, whatever the page starts on.
const PLAY = '?level=niveau-foret';
const GOLDEN_TICKS = [0, 250, 500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2800, 2900];

let passed = 0;
let failed = 0;

async function check(name, body) {
  const started = Date.now();
  try {
    await body();
    passed++;
    console.log(`ok - ${name} (${Date.now() - started} ms)`);
  } catch (e) {
    failed++;
    console.log(`not ok - ${name}: ${e && e.stack ? e.stack : e}`);
  }
}

// Polls `probe` here (a screenshot read, say) once every two of the page's frames until it holds.
async function untilHolds(page, probe, what, timeout = WAIT_MS) {
  const started = Date.now();
  while (!(await probe())) {
    if (Date.now() - started > timeout) throw new Error(`waited ${timeout} ms for ${what}`);
    await twoFrames(page);
  }
}

// Polls `probe` in the page until it gives something truthy; returns that.
async function until(page, probe, arg, what, timeout = WAIT_MS) {
  const handle = await page.waitForFunction(probe, arg, {timeout, polling: 50}).catch((e) => {
    throw new Error(`waited ${timeout} ms for ${what}: ${e.message.split('\n')[0]}`);
  });
  return handle.jsonValue();
}

// The native headless program's state and screenshot after `ticks` of a tape (on a level, or the forest).
function nativeRun(tape, level, ticks) {
  const name = `native-${tape}-${ticks}`;
  const state = path.join(outDir, `${name}.json`);
  const shot = path.join(outDir, `${name}.png`);
  execFileSync(nativeGame, ['--data', path.join(sourceDir, 'data'), '--headless', '--ticks', String(ticks),
                            ...(level ? ['--level', `levels/${level}.json`] : []),
                            '--input', path.join(sourceDir, `tests/tapes/${tape}.tape`), '--state', state,
                            '--screenshot', shot],
               {cwd: path.join(sourceDir, 'data'), stdio: ['ignore', 'ignore', 'inherit']});
  return {state: fs.readFileSync(state, 'utf8'), shot};
}

// Pixels that differ between two PNGs (ImageMagick), and their bounding boxes' union.
function differingPixels(a, b, diffPng) {
  let out;
  try {
    out = execFileSync('compare', ['-metric', 'AE', a, b, diffPng], {stdio: ['ignore', 'pipe', 'pipe']});
  } catch (e) {
    // compare exits 1 when the pictures differ, and says how many pixels on stderr.
    if (e.status !== 1) throw e;
    return Number(String(e.stderr).trim().split(/\s/)[0]);
  }
  return Number(String(out).trim() || '0');
}

// The red, green and blue (0 to 255) of a PNG's pixel (ImageMagick).
function pixelAt(png, x, y) {
  const out = execFileSync('convert', [png, '-format', `%[fx:int(255*p{${x},${y}}.r)] %[fx:int(255*p{${x},${y}}.g)] ` +
                                       `%[fx:int(255*p{${x},${y}}.b)]`, 'info:']);
  return String(out).trim().split(' ').map(Number);
}

// A menu item wears the highlight (the fox's fur, darker) at game pixel (x, y) of the canvas, drawn `scale` times.
async function highlighted(page, x, y, scale, file) {
  await page.locator('#canvas').screenshot({path: file});
  const [r, g, b] = pixelAt(file, x * scale + Math.floor(scale / 2), y * scale + Math.floor(scale / 2));
  return r > g + 40 && g > b + 20;
}

// Two of the page's animation frames, each of which turns the game's loop once.
function twoFrames(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// A standard-mapping pad, listed by the page's Gamepad API (window.testPad).
function addTestPad(page) {
  return page.addInitScript(() => {
    const pad = {id: 'Manette de test', index: 0, connected: true, mapping: 'standard', timestamp: 1,
                 axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
    window.testPad = pad;
    navigator.getGamepads = () => [pad];
  });
}

function setPadButton(page, button, pressed) {
  return page.evaluate(([b, p]) => {
    window.testPad.buttons[b] = {pressed: p, value: p ? 1 : 0};
    window.testPad.timestamp++;
  }, [button, pressed]);
}

// A press the game's loop sees go down and up (it reads the pad once a frame).
async function pressPadButton(page, button) {
  await setPadButton(page, button, true);
  await twoFrames(page);
  await setPadButton(page, button, false);
  await twoFrames(page);
}

const PAD_A = 0;
const PAD_DPAD_UP = 12;
const PAD_DPAD_RIGHT = 15;

async function newPage(context, query, prepare) {
  const page = await context.newPage();
  if (prepare) await prepare(page);
  page.on('console', (m) => {
    // SDL's sound still uses the older ScriptProcessorNode, which Chromium warns about each time.
    if ((m.type() === 'error' || m.type() === 'warning') && !/ScriptProcessorNode/.test(m.text()))
      console.log(`  page ${m.type()}: ${m.text()}`);
  });
  page.on('pageerror', (e) => console.log(`  page error: ${e.message}`));
  await page.goto(siteUrl + (query || ''));
  return page;
}

async function main() {
  fs.mkdirSync(outDir, {recursive: true});
  const browser = await launchBrowser(['--autoplay-policy=no-user-gesture-required']);
  try {
    const context = await browser.newContext({viewport: {width: 1000, height: 600}});

    await check('the first frame shows within the bound', async () => {
      const started = Date.now();
      const page = await newPage(context, '');
      await until(page, () => window.vorn.error || window.vorn.frames() >= 1, null, 'the first frame',
                  FIRST_FRAME_BOUND_MS);
      assert.strictEqual(await page.evaluate(() => window.vorn.error), null);
      assert.strictEqual(await page.evaluate(() => window.vorn.screen()), 'title');
      const ms = Date.now() - started;
      console.log(`  first frame after ${ms} ms`);
      await page.locator('#canvas').screenshot({path: path.join(outDir, 'first-frame.png')});
      await page.screenshot({path: path.join(outDir, 'page.png')});
      await page.close();
    });

    // Drawn twice as large (a wider window): the mouse's place in the game must follow.
    await check('the title\'s menu answers the keyboard, the mouse and a pad', async () => {
      const large = await browser.newContext({viewport: {width: 1700, height: 1000}});
      try {
        const page = await newPage(large, '', addTestPad);
        await until(page, () => window.vorn.error || (window.vorn.screen() === 'title' && window.vorn.frames() >= 1),
                    null, 'the title');
        assert.strictEqual(await page.evaluate(() => window.vorn.error), null);
        const box = await page.locator('#canvas').boundingBox();
        const scale = 2;
        assert.deepStrictEqual([box.width, box.height], [800 * scale, 448 * scale]);
        const shot = path.join(outDir, 'title.png');
        const screen = (name) => until(page, (n) => window.vorn.screen() === n, name, `the screen ${name}`);
        // "Jouer", then "Niveaux" below it, wear the highlight; the key after it opens the level choice.
        await untilHolds(page, () => highlighted(page, 285, 200, scale, shot), '"Jouer" highlighted');
        assert.ok(!(await highlighted(page, 285, 250, scale, shot)), 'two items highlighted');
        await page.keyboard.press('ArrowDown');
        await untilHolds(page, () => highlighted(page, 285, 250, scale, shot), '"Niveaux" highlighted');
        await page.keyboard.press('Enter');
        await screen('level-choice');
        await page.keyboard.press('Escape');
        await screen('title');
        // A click on "Options", where the page shows it.
        await page.mouse.click(box.x + 400 * scale, box.y + 300 * scale);
        await screen('options');
        await page.mouse.move(0, 0);
        await page.keyboard.press('Escape');
        await screen('title');
        // The pad up to "Jouer" and A: the campaign's first level.
        await pressPadButton(page, PAD_DPAD_UP);
        await pressPadButton(page, PAD_DPAD_UP);
        await untilHolds(page, () => highlighted(page, 285, 200, scale, shot), '"Jouer" highlighted by the pad');
        await pressPadButton(page, PAD_A);
        await screen('playing');
        assert.strictEqual(JSON.parse(await page.evaluate(() => window.vorn.state())).titreNiveau, 'La Forêt');
        await page.close();
      } finally {
        await large.close();
      }
    });

    // A window smaller than the game shows it whole, shrunk, and a click still finds its item.
    await check('a window smaller than the game shows it whole', async () => {
      const small = await browser.newContext({viewport: {width: 640, height: 420}});
      try {
        const page = await newPage(small, '');
        await until(page, () => window.vorn.screen() === 'title' && window.vorn.frames() >= 1, null, 'the title');
        const box = await page.locator('#canvas').boundingBox();
        const stage = await page.locator('#stage').boundingBox();
        assert.ok(box.x >= stage.x && box.y >= stage.y && box.x + box.width <= stage.x + stage.width + 0.5 &&
                  box.y + box.height <= stage.y + stage.height + 0.5, JSON.stringify({box, stage}));
        assert.ok(Math.abs(box.width / box.height - 800 / 448) < 0.01, JSON.stringify(box));
        const scale = box.width / 800;
        await page.mouse.click(box.x + 400 * scale, box.y + 300 * scale);
        await until(page, () => window.vorn.screen() === 'options', null, 'the options');
        await page.close();
      } finally {
        await small.close();
      }
    });

    await check('Right moves the fox', async () => {
      const page = await newPage(context, PLAY);
      await until(page, () => window.vorn.frames() >= 1, null, 'the first frame');
      await page.locator('#canvas').click();
      const before = JSON.parse(await page.evaluate(() => window.vorn.state()));
      await page.keyboard.down('ArrowRight');
      // The fox runs right: its place in the level (the player's x plus the level's scroll) grows.
      const place = (s) => s.joueur.x - s.layNiveau.x;
      const moved = await until(page, (start) => {
        const s = JSON.parse(window.vorn.state());
        return s.joueur.x - s.layNiveau.x > start + 20 ? s : null;
      }, place(before), 'the fox to move right');
      await page.keyboard.up('ArrowRight');
      assert.strictEqual(moved.direction, 'droite');
      console.log(`  from ${place(before)} to ${place(moved)}`);
      await page.close();
    });

    await check('a pad seen through the browser\'s Gamepad API runs the fox right', async () => {
      const page = await context.newPage();
      await addTestPad(page);
      await page.goto(siteUrl + PLAY);
      await until(page, () => window.vorn.ticks() > 20, null, 'the game to run');
      const start = await page.evaluate(() => {
        const s = JSON.parse(window.vorn.state());
        return s.joueur.x - s.layNiveau.x;
      });
      await setPadButton(page, PAD_DPAD_RIGHT, true);
      const moved = await until(page, (from) => {
        const s = JSON.parse(window.vorn.state());
        return s.joueur.x - s.layNiveau.x > from + 20 ? s : null;
      }, start, 'the fox to run on the pad');
      assert.strictEqual(moved.direction, 'droite');
      await page.close();
    });

    // A level named in the address is the one played; a bad name, a level that
    // is not there or a tape from elsewhere is said on the page.
    const levels = [
      ['?level=niveau-grotte', null, 'La Grotte'],
      ['?level=../niveau-foret', /Nom de niveau invalide/, null],
      ['?level=niveau-absent', /niveau-absent\.json est introuvable/, null],
      // A tape from another site is refused before anything is fetched.
      ['?replay=https://example.org/bande.tape', /La bande doit venir de ce site/, null],
    ];
    for (const [query, message, title] of levels) {
      await check(`${query} plays what it names or says why not`, async () => {
        const page = await newPage(context, query);
        await until(page, () => window.vorn.error || window.vorn.frames() >= 1, null, 'a frame or a message');
        const error = await page.evaluate(() => window.vorn.error);
        if (message) {
          assert.match(String(error), message);
          assert.ok(await page.locator('#message').isVisible());
        } else {
          assert.strictEqual(error, null);
          assert.strictEqual(JSON.parse(await page.evaluate(() => window.vorn.state())).titreNiveau, title);
        }
        await page.close();
      });
    }

    // The page's replay against the native one: what differs, said in `problems`.
    const compareReplay = async (tape, level, ticks, problems) => {
      const query = `?replay=${tape}&ticks=${ticks}&speed=25` + (level ? `&level=${level}` : '');
      const page = await newPage(context, query);
      const result = await until(page, () => window.vorn.error || window.vorn.finished, null,
                                 `the replay of ${tape} to reach tick ${ticks}`);
      await page.close();
      if (typeof result === 'string') throw new Error(result);
      assert.strictEqual(result.status, 0);
      const webState = path.join(outDir, `web-${tape}-${ticks}.json`);
      const webShot = path.join(outDir, `web-${tape}-${ticks}.png`);
      fs.writeFileSync(webState, result.state);
      fs.writeFileSync(webShot, Buffer.from(result.screenshot.split(',')[1], 'base64'));
      const native = nativeRun(tape, level, ticks);
      if (result.state !== native.state) problems.push(`${tape} tick ${ticks}: the state differs (${webState})`);
      const differ = differingPixels(webShot, native.shot, path.join(outDir, `diff-${tape}-${ticks}.png`));
      if (differ !== 0) problems.push(`${tape} tick ${ticks}: ${differ} pixels differ (${webShot})`);
      console.log(`  ${tape} tick ${ticks}: state ${result.state === native.state ? 'same' : 'DIFFERENT'}, ` +
                  `${differ} pixels differ`);
    };

    await check('the won tape gives the native states and screenshots, tick for tick', async () => {
      const problems = [];
      for (const ticks of GOLDEN_TICKS) await compareReplay('victoire', null, ticks, problems);
      assert.deepStrictEqual(problems, []);
    });

    // Each of the campaign's other levels, won on its own tape, a second after its last key.
    await check('every level\'s won tape ends in the native state and picture', async () => {
      const problems = [];
      const tapes = fs.readdirSync(path.join(sourceDir, 'tests/tapes')).filter((f) => /^[a-z]+-victoire\.tape$/.test(f));
      assert.ok(tapes.length >= 5, `won tapes: ${tapes}`);
      for (const file of tapes.sort()) {
        const tape = file.replace(/\.tape$/, '');
        const lines = fs.readFileSync(path.join(sourceDir, 'tests/tapes', file), 'utf8').split('\n');
        const last = Math.max(...lines.filter((l) => /^\d+ /.test(l)).map((l) => Number(l.split(' ')[0])));
        await compareReplay(tape, `niveau-${tape.replace(/-victoire$/, '')}`, last + 100, problems);
      }
      assert.deepStrictEqual(problems, []);
    });

    await check('hiding the tab stops the clock, and losing the focus pauses', async () => {
      const page = await newPage(context, PLAY);
      await until(page, () => window.vorn.ticks() > 50, null, 'the game to run');
      // Headless Chromium keeps every tab visible (no window is ever covered),
      // so the page is told what a browser tells a tab that goes to the back.
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
        Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
      await setHidden(true);
      const hiddenAt = await until(page, () => window.vorn.paused() && window.vorn.ticks(), null, 'the pause');
      const t0 = await page.evaluate(() => performance.now());
      await until(page, (t) => performance.now() - t > 500, t0, 'half a second of the page\'s time');
      // Hidden, nothing is drawn: the count before the tab shows again, as the one frame
      // it then draws (the pause menu stands still) may come before the next look.
      const stillAt = await page.evaluate(() => window.vorn.ticks());
      const frames = await page.evaluate(() => window.vorn.frames());
      await setHidden(false);
      await until(page, (f) => window.vorn.frames() > f, frames, 'a frame once shown again');
      console.log(`  ticks ${hiddenAt} when hidden, ${stillAt} half a second later`);
      assert.strictEqual(stillAt, hiddenAt, 'the clock ran on while the tab was hidden');
      assert.ok(await page.evaluate(() => window.vorn.paused()), 'the game stays paused until the player resumes');

      // Escape resumes, on a clock that owes nothing for the time hidden.
      await page.keyboard.press('Escape');
      await until(page, () => !window.vorn.paused(), null, 'the game to resume');
      const resumed = await until(page, (t) => window.vorn.ticks() > t && window.vorn.ticks(), stillAt, 'ticks again');
      assert.ok(resumed - stillAt < 25, `the clock caught up the hidden time: ${resumed - stillAt} ticks at once`);

      // The browser's window losing the focus pauses too (SDL hears the blur).
      await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
      await until(page, () => window.vorn.paused(), null, 'the pause on losing the focus');
      await page.close();
    });

    await check('a changed setting is kept across a reload', async () => {
      const page = await newPage(context, PLAY);
      await until(page, () => window.vorn.frames() >= 1, null, 'the first frame');
      const settings = '/home/web_user/.config/vorn-plateformer/settings.ini';
      const read = () => page.evaluate((file) => {
        try {
          return window.vorn.module.FS.readFile(file, {encoding: 'utf8'});
        } catch (e) {
          return '';
        }
      }, settings);
      const mutedBefore = /muted = 1/.test(await read());
      const synced = await page.evaluate(() => window.vorn.synced || 0);
      await page.locator('#canvas').click();
      await page.keyboard.press('m');
      await until(page, (n) => (window.vorn.synced || 0) > n, synced, 'the settings to reach IndexedDB');
      await page.reload();
      await until(page, () => window.vorn.frames() >= 1, null, 'the first frame after the reload');
      const text = await read();
      assert.strictEqual(/muted = 1/.test(text), !mutedBefore, `settings after the reload:\n${text}`);
      await page.close();
    });

    await check('a volume chosen in the options is kept across a reload', async () => {
      const page = await newPage(context, '');
      const settings = '/home/web_user/.config/vorn-plateformer/settings.ini';
      const effectsVolume = () => page.evaluate((file) => {
        try {
          const m = /^effects_volume = (\d+)$/m.exec(window.vorn.module.FS.readFile(file, {encoding: 'utf8'}));
          return m ? Number(m[1]) : null;
        } catch (e) {
          return null;
        }
      }, settings);
      // Down, Down and Enter on the title open the options; Left lowers the effects' volume
      // (the first row) a step, and the settings go to IndexedDB.
      const lowerInOptions = async () => {
        await until(page, () => window.vorn.screen() === 'title' && window.vorn.frames() >= 1, null, 'the title');
        for (const key of ['ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
        await until(page, () => window.vorn.screen() === 'options', null, 'the options');
        const synced = await page.evaluate(() => window.vorn.synced || 0);
        await page.keyboard.press('ArrowLeft');
        await until(page, (n) => (window.vorn.synced || 0) > n, synced, 'the settings to reach IndexedDB');
        return effectsVolume();
      };
      await until(page, () => window.vorn.frames() >= 1, null, 'the first frame');
      const before = (await effectsVolume()) ?? 80;
      assert.strictEqual(await lowerInOptions(), before - 10);
      // After the reload the game starts from the kept volume: one more step lowers that.
      await page.reload();
      assert.strictEqual(await lowerInOptions(), before - 20);
      await page.close();
    });

    // The page's stage goes fullscreen, not SDL's canvas: the picture keeps its size and whole factor.
    await check('F11 puts the page in fullscreen, kept (waiting for the first key) until the browser leaves it', async () => {
      const own = await browser.newContext({viewport: {width: 1000, height: 600}});
      try {
        const page = await newPage(own, '');
        const view = () => page.evaluate(() => {
          const canvas = document.getElementById('canvas');
          const shown = canvas.getBoundingClientRect();
          return {fullscreen: document.fullscreenElement ? document.fullscreenElement.id : null,
                  width: canvas.width, height: canvas.height, factor: shown.width / canvas.width,
                  tall: shown.height / canvas.height};
        });
        const sameSize = (v) => {
          assert.deepStrictEqual([v.width, v.height], [800, 448]);
          assert.ok(Number.isInteger(v.factor) && v.factor >= 1 && v.tall === v.factor, JSON.stringify(v));
        };
        const fullscreen = (on) => until(page, (o) => !!document.fullscreenElement === o, on,
                                         on ? 'fullscreen' : 'the end of fullscreen');
        await until(page, () => window.vorn.screen() === 'title', null, 'the title');
        let synced = await page.evaluate(() => window.vorn.synced || 0);
        await page.keyboard.press('F11');
        await fullscreen(true);
        await until(page, (n) => (window.vorn.synced || 0) > n, synced, 'the settings to reach IndexedDB');
        const full = await view();
        assert.strictEqual(full.fullscreen, 'stage');
        sameSize(full);
        // Headless Chromium grants fullscreen at any time (and counts a reload as the
        // player's doing); a browser on a desktop only after a key or a click, as here.
        await page.addInitScript(() => {
          let pressed = false;
          for (const type of ['keydown', 'mousedown']) window.addEventListener(type, () => (pressed = true), true);
          const request = Element.prototype.requestFullscreen;
          Element.prototype.requestFullscreen = function () {
            if (!pressed) return Promise.reject(new TypeError('Permissions check failed'));
            return request.call(this);
          };
        });
        await page.reload();
        await until(page, () => window.vorn.screen() === 'title' && window.vorn.frames() >= 1, null, 'the title');
        const reloaded = await view();
        assert.strictEqual(reloaded.fullscreen, null);
        sameSize(reloaded);
        await page.keyboard.press('ArrowDown');
        await fullscreen(true);
        assert.strictEqual((await view()).fullscreen, 'stage');
        synced = await page.evaluate(() => window.vorn.synced || 0);
        await page.keyboard.press('F11');
        await fullscreen(false);
        await until(page, (n) => (window.vorn.synced || 0) > n, synced, 'the settings to reach IndexedDB');
        sameSize(await view());

        // Left by the browser's own means (its Escape, the page's button), fullscreen is
        // no longer the setting: after a reload a key leaves the page as it is.
        await page.keyboard.press('F11');
        await fullscreen(true);
        await until(page, () => /^fullscreen = 1$/m.test(window.vorn.module.FS.readFile(
            '/home/web_user/.config/vorn-plateformer/settings.ini', {encoding: 'utf8'})), null, 'the setting');
        synced = await page.evaluate(() => window.vorn.synced || 0);
        await page.evaluate(() => document.exitFullscreen());
        await fullscreen(false);
        await until(page, (n) => (window.vorn.synced || 0) > n, synced, 'the settings to reach IndexedDB');
        await page.reload();
        await until(page, () => window.vorn.screen() === 'title' && window.vorn.frames() >= 1, null, 'the title');
        await page.keyboard.press('ArrowDown');
        await twoFrames(page);
        await twoFrames(page);
        assert.strictEqual((await view()).fullscreen, null);
        await page.close();
      } finally {
        await own.close();
      }
    });

    // Written as the game writes it (a file renamed into place), the progress reaches
    // IndexedDB and, after a reload, "Jouer" goes on at the level after the one won.
    await check('the campaign\'s progress is kept across a reload', async () => {
      const own = await browser.newContext({viewport: {width: 1000, height: 600}});
      try {
        const page = await newPage(own, '');
        await until(page, () => window.vorn.screen() === 'title' && window.vorn.frames() >= 1, null, 'the title');
        const synced = await page.evaluate(() => {
          const FS = window.vorn.module.FS;
          const folder = '/home/web_user/.local/share/vorn-plateformer';
          FS.mkdirTree(folder);
          FS.writeFile(folder + '/progress.json.new', '{"version": 1, "levels": {"La Forêt": ' +
                       '{"won": true, "best_time_ms": 28390, "best_gems": 12}}}\n');
          const n = window.vorn.synced || 0;
          FS.rename(folder + '/progress.json.new', folder + '/progress.json');
          return n;
        });
        await until(page, (n) => (window.vorn.synced || 0) > n, synced, 'the progress to reach IndexedDB');
        await page.reload();
        await until(page, () => window.vorn.screen() === 'title' && window.vorn.frames() >= 1, null, 'the title');
        await page.keyboard.press('Enter');
        await until(page, () => window.vorn.screen() === 'playing', null, 'a game');
        assert.strictEqual(JSON.parse(await page.evaluate(() => window.vorn.state())).titreNiveau, 'Crépuscule');
        await page.close();
      } finally {
        await own.close();
      }
    });

    // The game's own write: a campaign game lost (the fox run right at 25 clock events a frame
    // falls until its lives are gone) leaves the level's record, found again after a reload.
    await check('a campaign game\'s record, written by the game, is kept across a reload', async () => {
      const own = await browser.newContext({viewport: {width: 1000, height: 600}});
      try {
        const page = await newPage(own, '?speed=25&seed=1');
        const progress = () => page.evaluate(() => {
          try {
            return window.vorn.module.FS.readFile('/home/web_user/.local/share/vorn-plateformer/progress.json',
                                                  {encoding: 'utf8'});
          } catch (e) {
            return null;
          }
        });
        await until(page, () => window.vorn.screen() === 'title' && window.vorn.frames() >= 1, null, 'the title');
        assert.strictEqual(await progress(), null);
        await page.keyboard.press('Enter');
        await until(page, () => window.vorn.screen() === 'playing', null, 'the first level');
        const synced = await page.evaluate(() => window.vorn.synced || 0);
        await page.keyboard.down('ArrowRight');
        await until(page, () => window.vorn.screen() === 'results', null, 'the results');
        await page.keyboard.up('ArrowRight');
        await until(page, (n) => (window.vorn.synced || 0) > n, synced, 'the progress to reach IndexedDB');
        const written = await progress();
        assert.match(String(written), /"La Forêt": \{"won": false/);
        await page.goto(siteUrl);
        await until(page, () => window.vorn.screen() === 'title' && window.vorn.frames() >= 1, null, 'the title');
        assert.strictEqual(await progress(), written);
        await page.close();
      } finally {
        await own.close();
      }
    });

    await check('"Quitter" ends the game and the page offers it again', async () => {
      const page = await newPage(context, '');
      await until(page, () => window.vorn.screen() === 'title' && window.vorn.frames() >= 1, null, 'the title');
      for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
      await until(page, () => window.vorn.finished, null, 'the game to end');
      assert.strictEqual(await page.evaluate(() => window.vorn.finished.status), 0);
      await page.locator('#again').click();
      await until(page, () => window.vorn.screen() === 'title' && window.vorn.frames() >= 1 && !window.vorn.finished,
                  null, 'the title again');
      await page.close();
    });

    await check('F12 gives the screenshot as a download', async () => {
      const page = await newPage(context, PLAY);
      await until(page, () => window.vorn.frames() >= 1, null, 'the first frame');
      await page.locator('#canvas').click();
      const [download] = await Promise.all([page.waitForEvent('download', {timeout: WAIT_MS}),
                                            page.keyboard.press('F12')]);
      const file = path.join(outDir, 'f12-' + download.suggestedFilename());
      await download.saveAs(file);
      const bytes = fs.readFileSync(file);
      assert.ok(/\.png$/.test(download.suggestedFilename()), download.suggestedFilename());
      assert.strictEqual(bytes.subarray(1, 4).toString('latin1'), 'PNG');
      await page.close();
    });

    // A browser without WebAssembly, and one whose WebAssembly lacks what the program uses.
    const unable = [
      ['no WebAssembly', () => delete window.WebAssembly, /WebAssembly/, 'no-webassembly.png'],
      ['an older WebAssembly', () => (WebAssembly.validate = () => false), /trop ancien/, 'old-webassembly.png'],
    ];
    for (const [what, breakIt, expected, shot] of unable) {
      await check(`a clear message where the browser has ${what}`, async () => {
        const page = await context.newPage();
        await page.addInitScript(breakIt);
        await page.goto(siteUrl);
        const text = await until(page, () => window.vorn && window.vorn.error, null, 'the message');
        assert.match(text, expected);
        assert.ok(await page.locator('#message').isVisible());
        assert.strictEqual(await page.evaluate(() => typeof window.vorn.module), 'undefined', 'the game started');
        await page.screenshot({path: path.join(outDir, shot)});
        await page.close();
      });
    }
  } finally {
    await browser.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 && passed > 0 ? 0 : 1);
}

main().catch((e) => {
  console.log(`not ok - the test itself: ${e.stack || e}`);
  process.exit(1);
});
