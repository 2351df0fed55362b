// The page in headless Chromium beside a floor page, in one run: what the
// first visit transfers (gzip, as the bundled server sends it), how soon the
// first picture is there, and the pacing over a stretch of play with keys
// at uneven times: the game clock's rate, retraces lost, and key to game
// (a key's arrival to the retrace start at which the game has it). The floor
// is a page that only keeps a 70.086 Hz clock by browser timers and takes
// keys at its retrace starts: what sleeping by timers alone gives.
//
//   node bench/web_bench.mjs [SITE]        (default: build-web/site, made by ./play --web)
//   DURATION=60 node bench/web_bench.mjs   seconds of play measured (default 60)
//   ANSWER=0 node bench/web_bench.mjs      the sound question answered 0: play without music
import fs from 'node:fs';
import path from 'node:path';

import {Browser, sleep} from '../tests/web/cdp.mjs';
import {serve} from '../scripts/serve_web.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const site = process.argv[2] || path.join(root, 'build-web/site');
const duration = Number(process.env.DURATION || 60);
const RETRACE_MS = 1000 / 70.086;

const FLOOR = `<!DOCTYPE html><title>floor</title><script>
const start = performance.now(), waiting = [], late = [], toGame = [];
let n = 1;
addEventListener('keydown', () => waiting.push(performance.now()));
function retrace() {
  const now = performance.now(), due = start + n * RETRACE;
  if (now >= due) {
    late.push(now - due);
    while (waiting.length) toGame.push(now - waiting.shift());
    ++n;
  }
  setTimeout(retrace, Math.max(0, start + n * RETRACE - performance.now()));
}
const RETRACE = ${RETRACE_MS};
retrace();
window.figures = () => ({seconds: (performance.now() - start) / 1000, retraces: n - 1, late, toGame});
</script>`;

// A fixed stream of uneven pauses and keys, the same for both pages.
function* keyStream() {
  let x = 12345;
  const next = () => (x = (x * 1103515245 + 12345) % 2147483648) / 2147483648;
  const keys = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Tab', ' '];
  for (;;) yield [keys[Math.floor(next() * keys.length)], 40 + Math.floor(next() * 360)];
}

async function play(browser, seconds) {
  const end = Date.now() + seconds * 1000;
  for (const [key, pause] of keyStream()) {
    if (Date.now() > end) break;
    await browser.key(key);
    await sleep(pause);
  }
}

const mean = (v) => (v.length ? v.reduce((a, b) => a + b, 0) / v.length : 0);
const percentile = (v, p) => (v.length ? [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) * p / 100)] : 0);

const server = await serve(site, 0, {'/floor.html': Buffer.from(FLOOR)});
const origin = `http://127.0.0.1:${server.address().port}/`;
let browser = await Browser.launch();
try {
  // The first visit: every byte that came over the network, compressed.
  let bytes = 0;
  browser.listeners.push((m) => {
    if (m.method === 'Network.loadingFinished') bytes += m.params.encodedDataLength;
  });
  await browser.page('Network.enable');
  await browser.page('Network.setCacheDisabled', {cacheDisabled: true});
  await browser.goto(origin);
  const firstPicture = await browser.until(
    'quorblex.state === "running" && quorblex.stats().presents > 0 && performance.now()', 30000, 'the first picture');
  await sleep(1500);
  const beforePlay = await browser.eval('quorblex.stats()');
  // The sound question, the title and the intro page, then play.
  for (const key of [process.env.ANSWER === '0' ? '0' : '1', ' ', ' ']) {
    await browser.key(key);
    await sleep(2500);
  }
  await play(browser, duration);
  const game = await browser.eval('quorblex.stats()');
  await browser.close();

  browser = await Browser.launch();
  await browser.goto(origin + 'floor.html');
  await play(browser, duration);
  const floor = await browser.eval('figures()');

  const hz = (s) => (s.retraces / s.seconds).toFixed(3);
  const rows = [
    ['game clock, Hz (70.086)', hz(game), hz(floor)],
    ['retraces lost', `${game.lost} (${beforePlay.lost} before play)`, '-'],
    ['key to game, mean, retraces', (game.key_to_game_mean_us / 1000 / RETRACE_MS).toFixed(2),
      (mean(floor.toGame) / RETRACE_MS).toFixed(2)],
    ['key to game, p99, retraces', (game.key_to_game_p99_us / 1000 / RETRACE_MS).toFixed(2),
      (percentile(floor.toGame, 99) / RETRACE_MS).toFixed(2)],
    ['retrace lateness p50 / p99, ms', `${(game.late_p50_us / 1000).toFixed(2)} / ${(game.late_p99_us / 1000).toFixed(2)}`,
      `${percentile(floor.late, 50).toFixed(2)} / ${percentile(floor.late, 99).toFixed(2)}`],
    ['keys taken', String((game.keys || []).length), String(floor.toGame.length)],
    ['first visit transferred, KB (gzip)', (bytes / 1024).toFixed(0), '-'],
    ['first picture after navigation, ms', Number(firstPicture).toFixed(0), '-'],
  ];
  console.log(`Page against the floor (timers alone), ${duration} s of play with keys at uneven times` +
    `${process.env.ANSWER === '0' ? ', no music' : ''}:\n`);
  console.log('| figure | page | floor |\n|---|---|---|');
  for (const r of rows) console.log(`| ${r.join(' | ')} |`);
} finally {
  await browser.close();
  server.close();
}
