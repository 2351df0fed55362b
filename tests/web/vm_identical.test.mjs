// The wasm build is the same program: on the virtual machine under node it
// leaves byte for byte what the native build leaves (snaps, events, the
// sound, the files it saved, what it printed, its status).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {DATA, filesUnder, quitAndEnterName, runGame, scoringWalk, scratch, START_GAME, steering} from './game_runs.mjs';

function assertSameRuns(options) {
  const native = runGame('native', options);
  const wasm = runGame('wasm', options);
  try {
    assert.equal(wasm.status, native.status, 'exit status; wasm stderr: ' + wasm.err);
    assert.equal(wasm.out, native.out, 'standard output');
    assert.equal(wasm.err, native.err, 'standard error');
    const a = filesUnder(native.dir), b = filesUnder(wasm.dir);
    assert.deepEqual([...b.keys()].sort(), [...a.keys()].sort(), 'the files each run left');
    for (const [name, bytes] of a) assert.ok(bytes.equals(b.get(name)), `${name} differs`);
    return native;
  } finally {
    fs.rmSync(native.dir, {recursive: true, force: true});
    fs.rmSync(wasm.dir, {recursive: true, force: true});
  }
}

// A data folder like the build's with one file replaced.
function dataWith(name, content) {
  const dir = scratch('data');
  for (const f of fs.readdirSync(DATA)) fs.copyFileSync(path.join(DATA, f), path.join(dir, f));
  fs.writeFileSync(path.join(dir, name), content);
  return dir;
}

const cases = [
  {name: 'the sound question answered with music, the title, the intro, a quit to the credits',
    status: 0, settings: null, script: 'at 100 snap question\nat 120 key 1\n' +
      'at 350 snap title\nat 360 key Space\nat 520 key Space\nat 600 snap play\n' +
      'at 700 key Esc\nat 720 key Esc\nat 730 key y\nat 760 snap credits\n'},
  {name: 'play at fast speed with the eyes, a dash, the help viewer scrolled by keys and mouse',
    status: 250, args: ['-f'], seed: 7, script: START_GAME + steering(430, 900) + 'at 905 key Space\nat 930 key Tab\n' +
      'at 960 key F1\nat 990 snap help\nat 1000 key Down\nat 1010 mouse 300 150 left\nat 1015 mouse 300 170 left\n' +
      'at 1020 mouse 300 170 none\nat 1030 snap scrolled\nat 1040 key Esc\nat 1100 snap back\nat 1110 end\n'},
  {name: 'the speed menu and the sound switched off and on', status: 250, args: ['-s'], seed: 3,
    script: START_GAME + 'at 450 key F3\nat 470 key 2\nat 500 key F2\nat 520 key F2\nat 600 snap after\nat 610 end\n'},
  {name: 'an empty five-letter list stops the program with its runtime error', status: 100, data: () => dataWith('quorblex.w5', ''),
    script: 'at 100 key 1\n'},
];

for (const c of cases) {
  test(c.name, () => {
    const data = c.data ? c.data() : DATA;
    try {
      const run = assertSameRuns({script: c.script, seed: c.seed, args: c.args, settings: c.settings, data});
      assert.equal(run.status, c.status, 'the course ran as meant: ' + run.err);
    } finally {
      if (data !== DATA) fs.rmSync(data, {recursive: true, force: true});
    }
  });
}

test('a whole course with a score: the name typed, the table saved, the credits', () => {
  const walk = scoringWalk();
  const native = assertSameRuns({script: quitAndEnterName(walk.retrace), seed: walk.seed, args: ['-f']});
  assert.equal(native.status, 0);
});
