// The page in headless Chromium, as a player meets it: the sound question,
// keys into the game, a whole course to its end, what a closed browser
// keeps, the sound, replays both ways, and a second visit with the network
// gone. The tests run in order and share one browser profile.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {Browser, sleep} from './cdp.mjs';
import {quitAndEnterName, runGame, scoringWalk, scratch, SITE} from './game_runs.mjs';
import {readPng} from './png.mjs';
import {serve} from '../../scripts/serve_web.mjs';

const profile = scratch('profile');
const downloads = scratch('downloads');
const shared = {};  // replays the server hands out besides the site
let server, origin, browser;

// Counts what SDL's audio callback gives the browser: its loudest sample.
const SOUND_TAP = `(() => {
  window.__soundPeak = 0;
  const make = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function(...args) {
    const node = make.apply(this, args);
    let handler = null;
    Object.defineProperty(node, 'onaudioprocess', {
      get: () => handler,
      set: (f) => {
        handler = f;
        node.addEventListener('audioprocess', (e) => {
          const data = e.outputBuffer.getChannelData(0);
          for (let i = 0; i < data.length; ++i) window.__soundPeak = Math.max(window.__soundPeak, Math.abs(data[i]));
        });
      },
    });
    node.addEventListener('audioprocess', (e) => handler && handler(e));
    return node;
  };
})()`;

async function open(query = '') {
  if (!browser) {
    browser = await Browser.launch({profile});
    await browser.call('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await browser.page('Page.addScriptToEvaluateOnNewDocument', {source: SOUND_TAP});
  }
  await browser.goto(origin + query);
  await browser.until('window.quorblex && quorblex.state !== "loading"', 30000, 'the game to start');
}

async function closeBrowser() {
  await browser.close();
  browser = null;
}

// F12's two downloads, read once both are there.
async function screenshotByKey() {
  for (const f of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, f));
  await browser.key('F12');
  const end = Date.now() + 10000;
  for (;;) {
    const names = fs.readdirSync(downloads).filter((n) => n.endsWith('.png'));
    const fourThree = names.find((n) => n.endsWith('-4x3.png')), asIs = names.find((n) => !n.endsWith('-4x3.png'));
    if (names.length === 2 && asIs && fourThree) return {asIs: readPng(fs.readFileSync(path.join(downloads, asIs))),
      fourThree: readPng(fs.readFileSync(path.join(downloads, fourThree)))};
    if (Date.now() > end) throw new Error('no screenshot downloaded: ' + names);
    await sleep(50);
  }
}

// What the virtual machine shows at a named moment of a key script.
function virtualSnap(script, name, settings) {
  const run = runGame('native', {script: `${script}at 99999 end\n`, settings});
  try {
    return readPng(fs.readFileSync(path.join(run.dir, 'capture', name + '.png')));
  } finally {
    fs.rmSync(run.dir, {recursive: true, force: true});
  }
}

function assertSamePicture(actual, expected, what) {
  assert.equal(`${actual.width}x${actual.height}`, `${expected.width}x${expected.height}`, what + ': its size');
  assert.ok(actual.rgb.equals(expected.rgb), what + ': the pixels');
}

const waitEnd = (timeout) => browser.until('quorblex.state === "ended"', timeout, 'the end of the run');

before(async () => {
  server = await serve(SITE, 0, shared);
  origin = `http://127.0.0.1:${server.address().port}/`;
});

after(async () => {
  if (browser) await closeBrowser();
  if (server) server.close();
  fs.rmSync(profile, {recursive: true, force: true});
  fs.rmSync(downloads, {recursive: true, force: true});
});

test('the page loads and asks the sound question, as the virtual machine shows it', async () => {
  await open();
  assert.equal(await browser.eval('document.title'), 'Quorblexia');
  assert.equal(await browser.eval('quorblex.state'), 'running');
  await sleep(1000);
  const shot = await screenshotByKey();
  assertSamePicture(shot.asIs, virtualSnap('at 60 snap question\n', 'question', null), 'the sound question');
  assert.equal(`${shot.fourThree.width}x${shot.fourThree.height}`, '1280x960');
  // Headless Chromium may let sound start unasked; the note stays exactly
  // as long as the browser holds the sound back.
  await sleep(300);
  const running = (await browser.eval('quorblex.audioState()')) === 'running';
  assert.equal(await browser.eval('!document.getElementById("sound-note").hidden'), !running,
    'the page says the sound waits for a key while it does');
});

test('the first key starts the sound, and the music is not silent', async () => {
  await browser.key('1');
  await browser.until('quorblex.audioState() === "running"', 10000, 'the audio context to run');
  await browser.until('window.__soundPeak > 0.01', 10000, 'sound');
  assert.equal(await browser.eval('document.getElementById("sound-note").hidden'), true);
});

test('the answer is kept across a closed browser: the title comes without the question', async () => {
  await closeBrowser();
  await open();
  await sleep(1500);
  const shot = await screenshotByKey();
  assert.equal(`${shot.asIs.width}x${shot.asIs.height}`, '320x200', 'graphics mode: the title, not the question');
  const settings = await browser.eval(
    'Module.FS.readFile("/home/web_user/.local/share/quorblex/drive_c/zentrova/quorblex/quorblex.cfg", {encoding: "utf8"})');
  assert.match(settings, /sound=\r\non\r\n/);
});

test('the game stands while the page has lost the focus, and goes on when it is back', async () => {
  const stats = () => browser.eval('quorblex.stats()');
  const before = await stats();
  await browser.eval('window.dispatchEvent(new FocusEvent("blur")); 1');
  await sleep(300);
  const left = await stats();
  await sleep(1000);
  const still = await stats();
  assert.equal(still.retraces, left.retraces, 'no retrace passes while the page is left');
  await browser.eval('window.dispatchEvent(new FocusEvent("focus")); 1');
  await sleep(500);
  const back = await stats();
  assert.equal(back.pauses, before.pauses + 1);
  assert.ok(back.paused_seconds - before.paused_seconds >= 1, 'the time away is left out: ' + back.paused_seconds);
  assert.ok(back.retraces > still.retraces, 'the game goes on');
});

test('a game pad through the browser plugs in and its A reaches the game as Space', async () => {
  // A pad as the browser's gamepad support reports one, moved by the test.
  await browser.eval(`(() => {
    const button = () => ({pressed: false, touched: false, value: 0});
    window.__pad = {id: 'Test pad', index: 0, mapping: 'standard', connected: true, timestamp: 1,
      axes: [0, 0, 0, 0], buttons: Array.from({length: 17}, button)};
    navigator.getGamepads = () => [window.__pad];
    const plugged = new Event('gamepadconnected');
    plugged.gamepad = window.__pad;
    window.dispatchEvent(plugged);
    return 1;
  })()`);
  const press = (down) => browser.eval(
    `__pad.buttons[0] = {pressed: ${down}, touched: ${down}, value: ${down ? 1 : 0}}; ++__pad.timestamp`);
  const before = (await browser.eval('quorblex.stats()')).keys.length;
  await sleep(300);
  await press(true);
  await sleep(200);
  await press(false);
  await sleep(300);
  const stats = await browser.eval('quorblex.stats()');
  assert.equal(stats.pads_plugged, 1);
  assert.deepEqual(stats.keys.slice(before), ['32']);
});

test('the mouse scrolls the help viewer by its scroll bar', async () => {
  await browser.key(' ');  // from the intro page into the game
  await sleep(1500);
  await browser.key('F1');
  await sleep(1500);
  const before = await screenshotByKey();
  // Screen pixel (300, 170), low on the scroll bar, in the 4:3 picture
  // centred in the canvas.
  const [x, y] = await browser.eval(`(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const w = Math.min(r.width, r.height * 4 / 3), h = w * 3 / 4;
    return [r.left + (r.width - w) / 2 + (300.5 / 320) * w, r.top + (r.height - h) / 2 + (170.5 / 200) * h];
  })()`);
  await browser.click(x, y);
  await sleep(800);
  const after = await screenshotByKey();
  assert.ok(!after.asIs.rgb.equals(before.asIs.rgb), 'the help moved');
  await browser.key('Escape');
  await sleep(500);
});

test('keys at uneven times play a course to the credits; it replays in step on the virtual machine', async () => {
  // The title takes a key once its logo is drawn, the intro page the next.
  const keys = [[' ', 2300], [' ', 2500], ['ArrowRight', 700], ['ArrowDown', 433], [' ', 1210], ['ArrowUp', 377],
    ['Tab', 91], ['ArrowLeft', 840]];
  for (const [key, pause] of keys) {
    await browser.key(key);
    await sleep(pause);
  }
  // Quit (Esc, then "y" to the question) until the credits come; a game
  // that scored after all asks for a name first: none (Enter), a key for
  // the table, "n" to the "again?".
  for (let i = 0; i < 12 && (await browser.eval('quorblex.state')) === 'running'; ++i) {
    if (i < 4) {
      await browser.key('Escape');
      await sleep(250 + 90 * i);
      await browser.key('y');
    } else {
      await browser.key('Enter');
      await sleep(900);
      await browser.key('x');
      await sleep(700);
      await browser.key('n');
    }
    await sleep(3000);
  }
  await waitEnd(20000);
  assert.equal(await browser.eval('quorblex.exitStatus'), 0);
  assert.equal(await browser.eval('!document.getElementById("last-picture").hidden'), true, 'the last picture stays');
  assert.match(await browser.eval('document.getElementById("last-text").textContent'), /Zentrova/,
    'the credits stay on the page');
  assert.equal(await browser.eval('!document.getElementById("play-again").hidden'), true);
  assert.equal(await browser.eval('!document.getElementById("save-replay").hidden'), true);
  const stats = await browser.eval('quorblex.stats()');
  assert.ok(stats.keys.includes('27') && stats.keys.includes('121'), 'Esc and y reached the game: ' + stats.keys);

  const dir = scratch('page-replay');
  try {
    fs.writeFileSync(path.join(dir, 'page.replay'), await browser.eval('quorblex.replayText()'));
    const run = runGame('native', {script: '', args: ['--replay', path.join(dir, 'page.replay')]});
    assert.equal(run.status, 0, 'in step to its end: ' + run.err);
    fs.rmSync(run.dir, {recursive: true, force: true});
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

test('a replay from the desktop, named by ?replay=, plays in the page in step to its end', async () => {
  const walk = scoringWalk();
  const dir = scratch('desktop-replay');
  try {
    const file = path.join(dir, 'desktop.replay');
    const run = runGame('native', {script: quitAndEnterName(walk.retrace), seed: walk.seed,
      args: ['-f', '--record', file]});
    assert.equal(run.status, 0, run.err);
    fs.rmSync(run.dir, {recursive: true, force: true});
    shared['/shared/desktop.replay'] = fs.readFileSync(file);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  await open('?replay=shared/desktop.replay');
  await waitEnd(120000);
  assert.equal(await browser.eval('quorblex.exitStatus'), 0, await browser.eval('quorblex.error'));
  assert.equal(await browser.eval('document.getElementById("ended-line").textContent'), '');
});

test('a replay file opened in the page plays in step to its end', async () => {
  const dir = scratch('opened-replay');
  try {
    const file = path.join(dir, 'opened.replay');
    fs.writeFileSync(file, shared['/shared/desktop.replay']);
    await open();
    await browser.setFiles('#replay-file', [file]);
    // The page starts again with the replay.
    await sleep(1000);
    await browser.until('window.quorblex && quorblex.state !== "loading"', 30000, 'the replay to start');
    await waitEnd(120000);
    assert.equal(await browser.eval('quorblex.exitStatus'), 0, await browser.eval('quorblex.error'));
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

test('a save is in the browser storage before the game goes on: a browser killed at once keeps it', async () => {
  const own = scratch('killed-profile');
  let b = await Browser.launch({profile: own});
  try {
    await b.goto(origin);
    await b.until('window.quorblex && quorblex.state === "running"', 30000, 'the game to start');
    await sleep(800);
    // Killed as soon as the game has gone on past the answer (the title's
    // first pictures are shown), before any timer could have saved it.
    const shown = await b.eval('quorblex.stats().presents');
    await b.key('0');
    await b.until(`quorblex.stats().presents > ${shown + 1}`, 10000, 'the title');
    await b.kill();
    b = await Browser.launch({profile: own});
    await b.goto(origin);
    await b.until('window.quorblex && quorblex.state === "running"', 30000, 'the game to start again');
    const settings = await b.eval(
      'Module.FS.readFile("/home/web_user/.local/share/quorblex/drive_c/zentrova/quorblex/quorblex.cfg", {encoding: "utf8"})');
    assert.match(settings, /sound=\r\noff\r\n/);
  } finally {
    await b.close();
    fs.rmSync(own, {recursive: true, force: true});
  }
});

test('a damaged replay ends the run with its status and the one line the desktop prints', async () => {
  const text = shared['/shared/desktop.replay'].toString('latin1');
  shared['/shared/damaged.replay'] = Buffer.from(text.replace(/^at (\d+) key/m, (m, n) => `at ${Number(n) + 1} key`), 'latin1');
  await open('?replay=shared/damaged.replay');
  await waitEnd(30000);
  assert.equal(await browser.eval('quorblex.exitStatus'), 245);
  const line = await browser.eval('document.getElementById("ended-line").textContent');
  assert.match(line, /^quorblex: .*damaged/);
  assert.doesNotMatch(line, /\n/);
});

test('a replay address that is not http(s) is refused in one line, and nothing runs', async () => {
  await open('?replay=' + encodeURIComponent('javascript:alert(1)'));
  assert.equal(await browser.eval('quorblex.state'), 'ended');
  assert.match(await browser.eval('document.getElementById("ended-line").textContent'), /http/);
});

test('the second visit plays with the network gone', async () => {
  await open();
  await browser.until('navigator.serviceWorker.controller !== null', 10000, 'the service worker');
  server.close();
  await browser.page('Network.enable');
  await browser.page('Network.emulateNetworkConditions', {offline: true, latency: 0, downloadThroughput: -1,
    uploadThroughput: -1});
  await open();
  assert.equal(await browser.eval('quorblex.state'), 'running');
  await sleep(1500);
  const shot = await screenshotByKey();
  assert.equal(`${shot.asIs.width}x${shot.asIs.height}`, '320x200', 'the title, offline');
});
