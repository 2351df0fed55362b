// Runs the program on the virtual machine, native or the wasm build under
// node, with a key script, and reads back what it left; and the key
// scripts the web tests share.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

export const SOURCE = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const NATIVE_BUILD = process.env.QUORBLEX_NATIVE_BUILD || path.join(SOURCE, 'build');
export const WEB_BUILD = process.env.QUORBLEX_WEB_BUILD || path.join(SOURCE, 'build-web/wasm');
export const SITE = process.env.QUORBLEX_SITE || path.join(SOURCE, 'build-web/site');
export const DATA = path.join(NATIVE_BUILD, 'data');

export function scratch(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `quorblex-web-${name}-`));
}

// One run: program is 'native' or 'wasm'. Returns the status, the streams
// and the run's folder (capture/, drive_c/, sound.wav).
export function runGame(program, {script, seed = 1, args = [], settings = 'sound=\r\noff\r\n', driveC, data = DATA,
  env = {}}) {
  const dir = scratch(program);
  const drive = driveC || path.join(dir, 'drive_c');
  if (!driveC && settings !== null) {
    fs.mkdirSync(path.join(drive, 'zentrova/quorblex'), {recursive: true});
    fs.writeFileSync(path.join(drive, 'zentrova/quorblex/quorblex.cfg'), settings);
  }
  fs.writeFileSync(path.join(dir, 'keys'), script);
  const fullEnv = {
    PATH: process.env.PATH, HOME: dir, QUORBLEX_MACHINE: 'virtual', QUORBLEX_KEYS: path.join(dir, 'keys'),
    QUORBLEX_CAPTURE: path.join(dir, 'capture'), QUORBLEX_WAV: path.join(dir, 'sound.wav'),
    QUORBLEX_SEED: String(seed), QUORBLEX_DRIVE_C: drive, QUORBLEX_DATA: data,
    XDG_CONFIG_HOME: path.join(dir, 'config'), XDG_STATE_HOME: path.join(dir, 'state'),
    XDG_DATA_HOME: path.join(dir, 'share'), ...env,
  };
  const command = program === 'native' ? [path.join(NATIVE_BUILD, 'quorblex'), ...args]
    : [process.execPath, '--no-experimental-fetch', path.join(WEB_BUILD, 'quorblex_node.js'), ...args];
  const r = spawnSync(command[0], command.slice(1), {cwd: data, env: fullEnv, encoding: 'latin1', timeout: 300000,
    maxBuffer: 64 << 20});
  return {status: r.status, out: r.stdout, err: r.stderr, dir, drive};
}

// Every file under a folder, by its path inside it.
export function filesUnder(folder) {
  const files = new Map();
  if (!fs.existsSync(folder)) return files;
  for (const entry of fs.readdirSync(folder, {recursive: true, withFileTypes: true})) {
    if (!entry.isFile()) continue;
    const full = path.join(entry.path ?? entry.parentPath, entry.name);
    files.set(path.relative(folder, full), fs.readFileSync(full));
  }
  return files;
}

// Past the title (a key during its wait) and the intro page.
export const START_GAME = 'at 250 key Space\nat 410 key Space\n';

// Walks the hero about: a new direction every 25 frames, now and then a "y".
export function steering(from, to) {
  const directions = '93718246';
  let s = '';
  for (let n = from, i = 0; n <= to; n += 25, ++i) {
    s += `at ${n} key ${directions[i % 8]}\n`;
    if (i % 3 === 0 && n + 1 <= to) s += `at ${n + 1} key y\n`;
  }
  return s;
}

// The status bar shows a score (of 10 or more) in a .vga snap.
function scoreShown(vga) {
  for (let y = 176; y <= 198; ++y)
    for (let x = 252; x <= 275; ++x)
      if (vga[y * 320 + x] >= 225 && vga[y * 320 + x] <= 230) return true;
  return false;
}

// The first seed of a dozen whose walk scores, and the first snapped
// retrace by which it has (on the native virtual machine).
export function scoringWalk() {
  for (let seed = 1; seed <= 12; ++seed) {
    let script = START_GAME + steering(430, 4000);
    for (let n = 430; n <= 4000; n += 20) script += `at ${n} snap s${n}\n`;
    script += 'at 4001 end\n';
    const run = runGame('native', {script, seed, args: ['-f']});
    try {
      if (run.status !== 250) continue;
      for (let n = 430; n <= 4000; n += 20)
        if (scoreShown(fs.readFileSync(path.join(run.dir, 'capture', `s${n}.vga`)))) return {seed, retrace: n};
    } finally {
      fs.rmSync(run.dir, {recursive: true, force: true});
    }
  }
  throw new Error('no seed of twelve gives a walk that scores');
}

// A whole course after a scoring walk: quit at retrace r, the name typed
// (with a mistake put right), the table, "n" to the "again?", the credits.
export function quitAndEnterName(r) {
  const at = (after, what) => `at ${r + after} ${what}\n`;
  return START_GAME + steering(430, r) + at(1, 'key Esc') + at(2, 'key y') + at(1200, 'type ab x') +
    at(1201, 'key Backspace') + at(1202, 'key 1') + at(1210, 'key Enter') + at(1220, 'snap table') +
    at(1230, 'key x') + at(1240, 'key n');
}
