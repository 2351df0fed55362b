// Drives headless Chromium over its DevTools protocol: starts the browser,
// speaks the protocol over a WebSocket of our own (node's http upgrade; no
// package needed), and offers the few calls the web tests use.
import {spawn} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

// A WebSocket client, text frames only: what the protocol speaks.
class Socket {
  constructor(socket, onText) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.parts = [];
    socket.on('data', (data) => {
      this.buffer = Buffer.concat([this.buffer, data]);
      this.read(onText);
    });
  }

  read(onText) {
    for (;;) {
      const b = this.buffer;
      if (b.length < 2) return;
      const fin = (b[0] & 0x80) !== 0, opcode = b[0] & 0x0f;
      let length = b[1] & 0x7f, at = 2;
      if (length === 126) {
        if (b.length < 4) return;
        length = b.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (b.length < 10) return;
        length = Number(b.readBigUInt64BE(2));
        at = 10;
      }
      if (b.length < at + length) return;
      const payload = b.subarray(at, at + length);
      this.buffer = b.subarray(at + length);
      if (opcode === 8) return this.socket.end();
      if (opcode === 9) this.frame(10, payload);
      if (opcode === 1 || opcode === 0) {
        this.parts.push(Buffer.from(payload));
        if (fin) {
          onText(Buffer.concat(this.parts).toString('utf8'));
          this.parts = [];
        }
      }
    }
  }

  frame(opcode, payload) {
    const mask = crypto.randomBytes(4);
    let header;
    if (payload.length < 126) {
      header = Buffer.from([0x80 | opcode, 0x80 | payload.length]);
    } else if (payload.length < 65536) {
      header = Buffer.alloc(4);
      header[0] = 0x80 | opcode;
      header[1] = 0x80 | 126;
      header.writeUInt16BE(payload.length, 2);
    } else {
      header = Buffer.alloc(10);
      header[0] = 0x80 | opcode;
      header[1] = 0x80 | 127;
      header.writeBigUInt64BE(BigInt(payload.length), 2);
    }
    const body = Buffer.from(payload);
    for (let i = 0; i < body.length; ++i) body[i] ^= mask[i & 3];
    this.socket.write(Buffer.concat([header, mask, body]));
  }

  send(text) {
    this.frame(1, Buffer.from(text, 'utf8'));
  }

  close() {
    this.socket.destroy();
  }
}

function connect(wsUrl, onText) {
  const url = new URL(wsUrl);
  return new Promise((resolve, reject) => {
    const request = http.request({
      host: url.hostname, port: url.port, path: url.pathname,
      headers: {Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': crypto.randomBytes(16).toString('base64')},
    });
    request.on('upgrade', (response, socket) => resolve(new Socket(socket, onText)));
    request.on('error', reject);
    request.end();
  });
}

// One page of a headless browser of its own (a fresh profile each time,
// unless profile names one to keep across launches).
export class Browser {
  static async launch({profile} = {}) {
    const dir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'quorblex-chromium-'));
    const child = spawn('chromium', ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--no-default-browser-check', '--remote-debugging-port=0', '--remote-allow-origins=*',
      '--autoplay-policy=user-gesture-required', '--window-size=1024,800', `--user-data-dir=${dir}`,
      'about:blank'], {stdio: ['ignore', 'ignore', 'pipe']});
    const wsUrl = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('chromium did not start: ' + text)), 30000);
      child.stderr.on('data', (d) => {
        text += d;
        const m = /DevTools listening on (ws:\S+)/.exec(text);
        if (m) {
          clearTimeout(timer);
          resolve(m[1]);
        }
      });
      child.on('exit', (code) => reject(new Error('chromium ended with ' + code + ': ' + text)));
    });
    const browser = new Browser(child, dir, !profile);
    await browser.attach(wsUrl);
    return browser;
  }

  constructor(child, dir, ownDir) {
    this.child = child;
    this.dir = dir;
    this.ownDir = ownDir;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
  }

  async attach(wsUrl) {
    this.socket = await connect(wsUrl, (text) => {
      const message = JSON.parse(text);
      if (message.id && this.waiting.has(message.id)) {
        const {resolve, reject} = this.waiting.get(message.id);
        this.waiting.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method) {
        for (const listener of this.listeners) listener(message);
      }
    });
    const {targetInfos} = await this.call('Target.getTargets');
    const page = targetInfos.find((t) => t.type === 'page');
    const {sessionId} = await this.call('Target.attachToTarget', {targetId: page.targetId, flatten: true});
    this.session = sessionId;
    await this.page('Page.enable');
    await this.page('Runtime.enable');
    this.console = [];
    this.listeners.push((m) => {
      if (m.method === 'Runtime.consoleAPICalled')
        this.console.push(m.params.args.map((a) => a.value ?? a.description).join(' '));
      if (m.method === 'Runtime.exceptionThrown')
        this.console.push('exception: ' + JSON.stringify(m.params.exceptionDetails.exception?.description));
    });
  }

  call(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, {resolve, reject});
      this.socket.send(JSON.stringify(message));
    });
  }

  // A protocol call on the page.
  page(method, params = {}) {
    return this.call(method, params, this.session);
  }

  async goto(url) {
    const loaded = this.event('Page.loadEventFired', 30000);
    await this.page('Page.navigate', {url});
    await loaded;
  }

  event(method, timeout) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no ' + method)), timeout);
      const listener = (m) => {
        if (m.method !== method || m.sessionId !== this.session) return;
        clearTimeout(timer);
        this.listeners.splice(this.listeners.indexOf(listener), 1);
        resolve(m.params);
      };
      this.listeners.push(listener);
    });
  }

  // The value of a JavaScript expression in the page (awaited).
  async eval(expression) {
    const r = await this.page('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  }

  // Polls an expression until it is truthy.
  async until(expression, timeout = 30000, what = expression) {
    const end = Date.now() + timeout;
    for (;;) {
      const v = await this.eval(expression).catch(() => undefined);
      if (v) return v;
      if (Date.now() > end) throw new Error('timed out waiting for ' + what + '\n' + this.console.slice(-20).join('\n'));
      await sleep(50);
    }
  }

  // Presses and releases one key: key is a DOM key name ("Enter", "a", "F1").
  async key(key, {code, text, modifiers = 0} = {}) {
    const k = KEYS[key] || {code: /[0-9]/.test(key) ? 'Digit' + key : 'Key' + key.toUpperCase(),
      keyCode: key.toUpperCase().charCodeAt(0)};
    const typed = text ?? (key.length === 1 ? key : k.text);
    const base = {key, code: code || k.code, windowsVirtualKeyCode: k.keyCode, nativeVirtualKeyCode: k.keyCode, modifiers};
    await this.page('Input.dispatchKeyEvent', {type: typed ? 'keyDown' : 'rawKeyDown', ...base, text: typed, unmodifiedText: typed});
    await this.page('Input.dispatchKeyEvent', {type: 'keyUp', ...base});
  }

  // A click of the left button at a point of the page (CSS pixels).
  async click(x, y) {
    await this.page('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y});
    await this.page('Input.dispatchMouseEvent', {type: 'mousePressed', x, y, button: 'left', buttons: 1, clickCount: 1});
    await sleep(60);
    await this.page('Input.dispatchMouseEvent', {type: 'mouseReleased', x, y, button: 'left', buttons: 0, clickCount: 1});
  }

  async type(text) {
    for (const c of text) await this.key(c);
  }

  // Gives a file input of the page these files, as a player picking them would.
  async setFiles(selector, files) {
    const {result} = await this.page('Runtime.evaluate', {expression: `document.querySelector(${JSON.stringify(selector)})`});
    await this.page('DOM.enable');
    await this.page('DOM.setFileInputFiles', {files, objectId: result.objectId});
  }

  // The browser dies at once, as when its machine loses power.
  async kill() {
    this.child.kill('SIGKILL');
    await new Promise((resolve) => (this.child.exitCode !== null ? resolve() : this.child.on('exit', resolve)));
    this.socket.close();
  }

  async screenshot() {
    const {data} = await this.page('Page.captureScreenshot', {format: 'png'});
    return Buffer.from(data, 'base64');
  }

  async close() {
    try {
      await this.call('Browser.close');
    } catch (e) {
      // It may be gone already.
    }
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) return resolve();
      this.child.on('exit', resolve);
      setTimeout(() => {
        this.child.kill('SIGKILL');
        resolve();
      }, 5000);
    });
    this.socket.close();
    if (this.ownDir) fs.rmSync(this.dir, {recursive: true, force: true});
  }
}

const KEYS = {
  Enter: {code: 'Enter', keyCode: 13, text: '\r'},
  Escape: {code: 'Escape', keyCode: 27},
  ' ': {code: 'Space', keyCode: 32},
  Tab: {code: 'Tab', keyCode: 9},
  Backspace: {code: 'Backspace', keyCode: 8},
  ArrowUp: {code: 'ArrowUp', keyCode: 38},
  ArrowDown: {code: 'ArrowDown', keyCode: 40},
  ArrowLeft: {code: 'ArrowLeft', keyCode: 37},
  ArrowRight: {code: 'ArrowRight', keyCode: 39},
  F1: {code: 'F1', keyCode: 112},
  F2: {code: 'F2', keyCode: 113},
  F12: {code: 'F12', keyCode: 123},
};

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
