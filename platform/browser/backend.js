// platform/browser/backend.js - the web page's side of the seam: screen, keys, mouse, touch,
// clock, downloads and printing for the core compiled to wasm (platform/browser/*.cpp).
//
// The page carries the document's binary image (program part, container, trailer) as base64;
// its first @PROGRAM_SIZE@ bytes are the wasm module. The core's waits return to the browser
// through asyncify: an import with nothing to give yet unwinds the core's stack, and the run is
// started again (rewinding) when the awaited key or time has come.
"use strict";
document.addEventListener("DOMContentLoaded", () => {
const CP437 = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";
const COLOURS = ["#000", "#00a", "#0a0", "#0aa", "#a00", "#a0a", "#a50", "#aaa",
  "#555", "#55f", "#5f5", "#5ff", "#f55", "#f5f", "#ff5", "#fff"];
// The box-drawing characters B3 to DA: the lines from the cell's centre up, down, left and
// right, 0 none, 1 single, 2 double. They are drawn as lines, so that they join whatever font.
const BOX =
  "11001110112022100210012022202200022020202010102001101001101101111101001111111102" +
  "22012002020220220222220200222222102220110122021120011002010202012211112210100101";
const PROGRAM_SIZE = @PROGRAM_SIZE@;
const MOUSE_UP = 128, MOUSE_DOWN = 129, MOUSE_LEFT = 130, MOUSE_RIGHT = 131;
const RIGHT_BUTTON = 132, LEFT_BUTTON = 133;
const NAMED_KEYS = {Enter: 13, Escape: 27, Backspace: 8, Tab: 9, F1: 187, F2: 188, F3: 189,
  F4: 190, F5: 191, F6: 192, F7: 193, F8: 194, F9: 195, F10: 196, Home: 199, ArrowUp: 200,
  PageUp: 201, ArrowLeft: 203, ArrowRight: 205, End: 207, ArrowDown: 208, PageDown: 209,
  Insert: 210, Delete: 211};
// The BIOS scan codes of the letters, for Alt and a letter (128 + scan code).
const SCAN = "QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";
// Set only by a test through the browser's DevTools: {keys: base64 of a key file} takes the
// events from there and records a frame before every wait.
const test = window.selfdocTest || null;
const $ = (id) => document.getElementById(id);

const image = Uint8Array.from(atob($("selfdoc-image").textContent.replace(/\s+/g, "")),
  (c) => c.charCodeAt(0));
const cp437 = (bytes) => Array.from(bytes, (b) => CP437[b]).join("");
const utf8 = (bytes) => new TextDecoder().decode(bytes);

// The title: the document's, or the only section's.
(() => {
  const at = image[PROGRAM_SIZE] === 1 ? PROGRAM_SIZE + 1 : PROGRAM_SIZE + 5;
  const n = Math.min(image[at] || 0, 60);
  const title = cp437(image.subarray(at + 1, at + 1 + n)).trim();
  if (title) document.title = title;
})();
const fileName = decodeURIComponent(location.pathname.split("/").pop() || "") || "selfdoc.html";

function download(name, parts) {
  const url = URL.createObjectURL(new Blob(parts, {type: "text/plain;charset=utf-8"}));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// ---- the screen
const canvas = $("screen"), ctx = canvas.getContext("2d", {alpha: false});
const family = getComputedStyle(canvas).fontFamily;
const cursorBox = $("cursor"), rows = [];
for (let r = 0; r < 25; ++r) rows.push($("text").appendChild(document.createElement("div")));
let cells = new Uint8Array(4000), cursor = [1, 1, 1];
let cw = 9, ch = 16, fontSize = 16, scaleX = 1, ascent = 12;

function layout() {
  const box = $("box"), ratio = window.devicePixelRatio || 1;
  let w = box.clientWidth, h = box.clientHeight;
  if (w * 3 > h * 4) w = h * 4 / 3; else h = w * 3 / 4;
  cw = Math.max(4, Math.floor(w * ratio / 80));
  ch = Math.max(8, Math.floor(h * ratio / 25));
  canvas.width = cw * 80;
  canvas.height = ch * 25;
  canvas.style.width = cw * 80 / ratio + "px";
  canvas.style.height = ch * 25 / ratio + "px";
  // The font fills the cell's height from its ascent to its descent, and is narrowed or widened
  // to the cell's width.
  ctx.font = "100px " + family;
  const m = ctx.measureText("\u2588");
  const tall = (m.fontBoundingBoxAscent + m.fontBoundingBoxDescent) || 117;
  fontSize = 100 * ch / tall;
  ascent = (m.fontBoundingBoxAscent || 93) * ch / tall;
  scaleX = cw / (m.width * fontSize / 100);
  drawAll();
}

function drawBox(arms, x, y, w, h) {
  const [u, d, l, r] = arms, t = Math.max(1, Math.round(h / 14));
  const g = Math.max(t + 1, Math.round(Math.min(w, h) / 5)), half = t >> 1;
  const cx = x + (w >> 1), cy = y + (h >> 1);
  const hd = l === 2 || r === 2 ? g : 0, vd = u === 2 || d === 2 ? g : 0;
  // One arm: each of its lines from the cell's edge to where it meets the other arms' lines.
  const arm = (weight, opposite, sideA, sideB, reachPast, vertical, toward) => {
    for (const o of weight === 2 ? [-g, g] : [0]) {
      const side = o < 0 ? sideA : o > 0 ? sideB : 0;
      const reach = o !== 0 && side ? -(side === 2 ? g : 0) : opposite ? 0 : reachPast;
      const c = vertical ? cy : cx, edge = vertical ? [y, y + h] : [x, x + w];
      const a = toward < 0 ? edge[0] : c - reach - half;
      const b = toward < 0 ? c + reach - half + t : edge[1];
      if (vertical) ctx.fillRect(cx + o - half, a, t, b - a);
      else ctx.fillRect(a, cy + o - half, b - a, t);
    }
  };
  if (u) arm(u, d, l, r, hd, true, -1);
  if (d) arm(d, u, l, r, hd, true, 1);
  if (l) arm(l, r, u, d, vd, false, -1);
  if (r) arm(r, l, u, d, vd, false, 1);
}

function drawCell(i) {
  const c = cells[2 * i], a = cells[2 * i + 1], x = (i % 80) * cw, y = Math.floor(i / 80) * ch;
  const fg = COLOURS[a & 15], bg = COLOURS[a >> 4];
  ctx.fillStyle = bg;
  ctx.fillRect(x, y, cw, ch);
  ctx.fillStyle = fg;
  if (c >= 0xb0 && c <= 0xb2) {
    ctx.globalAlpha = (c - 0xaf) / 4;
    ctx.fillRect(x, y, cw, ch);
    ctx.globalAlpha = 1;
  } else if (c >= 0xb3 && c <= 0xda) {
    const k = 4 * (c - 0xb3);
    drawBox([0, 1, 2, 3].map((j) => +BOX[k + j]), x, y, cw, ch);
  } else if (c === 0xdb) {
    ctx.fillRect(x, y, cw, ch);
  } else if (c >= 0xdc && c <= 0xdf) {
    const hw = cw >> 1, hh = ch >> 1;
    [() => ctx.fillRect(x, y + hh, cw, ch - hh), () => ctx.fillRect(x, y, hw, ch),
      () => ctx.fillRect(x + hw, y, cw - hw, ch), () => ctx.fillRect(x, y, cw, hh)][c - 0xdc]();
  } else if (c !== 32 && c !== 0 && c !== 255) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, cw, ch);
    ctx.clip();
    ctx.font = fontSize + "px " + family;
    ctx.setTransform(scaleX, 0, 0, 1, x, y + ascent);
    ctx.fillText(CP437[c], 0, 0);
    ctx.restore();
  }
}

function drawAll() {
  for (let i = 0; i < 2000; ++i) drawCell(i);
  placeCursor();
}

function placeCursor() {
  const ratio = window.devicePixelRatio || 1;
  cursorBox.hidden = cursor[2] === 0;
  cursorBox.style.left = (cursor[0] - 1) * cw / ratio + "px";
  cursorBox.style.top = ((cursor[1] - 1) * ch + ch * 0.8) / ratio + "px";
  cursorBox.style.width = cw / ratio + "px";
  cursorBox.style.height = Math.max(1, ch * 0.12) / ratio + "px";
}

function show(bytes, column, row, shown) {
  for (let i = 0; i < 2000; ++i) {
    if (bytes[2 * i] === cells[2 * i] && bytes[2 * i + 1] === cells[2 * i + 1]) continue;
    cells[2 * i] = bytes[2 * i];
    cells[2 * i + 1] = bytes[2 * i + 1];
    drawCell(i);
    const r = Math.floor(i / 80);
    rows[r].dirty = true;
  }
  for (let r = 0; r < 25; ++r) {
    if (!rows[r].dirty) continue;
    rows[r].dirty = false;
    rows[r].textContent = cp437(cells.subarray(r * 160, r * 160 + 160).filter((_, j) => j % 2 === 0));
  }
  cursor = [column, row, shown];
  placeCursor();
}

// ---- input: events of two bytes (kind, code) as the key files of the tests hold them
const queue = [];
let wake = null, buttons = 0;
if (test && test.keys !== undefined) {
  const k = Uint8Array.from(atob(test.keys), (c) => c.charCodeAt(0));
  for (let i = 0; i + 1 < k.length; i += 2) queue.push([k[i], k[i + 1]]);
}
function push(kind, code) {
  queue.push([kind, code]);
  if (wake) {
    const w = wake;
    wake = null;
    w();
  }
}
const isMove = (e) => e[0] === 0 && e[1] >= MOUSE_UP && e[1] <= MOUSE_RIGHT;

function keyOf(e) {
  if (e.altKey && !e.ctrlKey && /^Key[A-Z]$/.test(e.code)) {
    const s = SCAN.indexOf(e.code[3]);
    return s < 0 ? null : [0, 128 + 16 + s];
  }
  if (e.key in NAMED_KEYS && !e.altKey) return [0, NAMED_KEYS[e.key]];
  if (e.ctrlKey && !e.altKey && e.code === "KeyU") return [0, 21];
  if (e.ctrlKey || e.altKey || e.metaKey || [...e.key].length !== 1) return null;
  const b = CP437.indexOf(e.key, 32);
  return b < 0 ? null : [b >= 128 ? 1 : 0, b];
}

document.addEventListener("keydown", (e) => {
  const on = e.target.closest && e.target.closest("button, a");
  if (on && (e.key === "Enter" || e.key === " " || e.key === "Tab")) return;
  if (e.key === "Tab") return;
  const k = keyOf(e);
  if (!k) return;
  e.preventDefault();
  push(k[0], k[1]);
});
canvas.addEventListener("mousedown", (e) => {
  buttons = e.buttons & 3;
  if (e.button === 0) push(0, LEFT_BUTTON);
  if (e.button === 2) push(0, RIGHT_BUTTON);
});
window.addEventListener("mouseup", (e) => { buttons = e.buttons & 3; });
canvas.addEventListener("contextmenu", (e) => e.preventDefault());
let wheel = 0;
canvas.addEventListener("wheel", (e) => {
  e.preventDefault();
  wheel += e.deltaMode ? e.deltaY * 16 : e.deltaY;
  for (; wheel >= 16; wheel -= 16) push(0, MOUSE_DOWN);
  for (; wheel <= -16; wheel += 16) push(0, MOUSE_UP);
}, {passive: false});
// Touch: a tap is the left button, a swipe moves as the mouse would, a line at a time.
let touch = null, swiped = false;
canvas.addEventListener("touchstart", (e) => {
  touch = [e.touches[0].clientX, e.touches[0].clientY];
  swiped = false;
}, {passive: true});
canvas.addEventListener("touchmove", (e) => {
  if (!touch) return;
  e.preventDefault();
  const step = canvas.clientHeight / 25, t = e.touches[0];
  for (; t.clientY - touch[1] >= step; touch[1] += step, swiped = true) push(0, MOUSE_UP);
  for (; touch[1] - t.clientY >= step; touch[1] -= step, swiped = true) push(0, MOUSE_DOWN);
  for (; t.clientX - touch[0] >= 2 * step; touch[0] += 2 * step, swiped = true) push(0, MOUSE_LEFT);
  for (; touch[0] - t.clientX >= 2 * step; touch[0] -= 2 * step, swiped = true) push(0, MOUSE_RIGHT);
}, {passive: false});
canvas.addEventListener("touchend", (e) => {
  if (touch && !swiped) push(0, LEFT_BUTTON);
  touch = null;
  e.preventDefault();
});
// A button clicked or tapped gives the keyboard back to the screen; one pressed from the
// keyboard keeps it, so that Tab and Enter go on working.
for (const b of document.querySelectorAll("#keys button")) {
  b.addEventListener("click", (e) => {
    push(0, +b.dataset.key);
    if (e.detail) $("wrap").focus();
  });
}

// ---- a run of the module: the page's screen, or (text) standard output collected
let module = null;
function run(text) {
  let ex = null, memory = null, state = 0, pending = null, resumed = 0, clock = 0;
  const output = [], frames = [];
  let saving = null, printing = null;
  const bytes = (p, n) => new Uint8Array(memory.buffer, p, n);
  const ENDED = {};
  // An import that may wait: it returns a value, or a promise while the stack unwinds.
  const waiting = (fn) => (...args) => {
    if (state === 2) {
      state = 0;
      ex.asyncify_stop_rewind();
      return resumed;
    }
    const r = fn(...args);
    if (!(r instanceof Promise)) return r;
    pending = r;
    const s = ex.selfdoc_async_stack();
    new Int32Array(memory.buffer, s, 2).set([s + 8, s + 16384]);
    ex.asyncify_start_unwind(s);
    state = 1;
    return 0;
  };
  const takeEvent = () => {
    const e = queue.shift();
    return e[0] * 256 + e[1];
  };
  const env = {
    present: (p, column, row, shown) => { if (!text) show(bytes(p, 4000), column, row, shown); },
    wait_event: waiting(() => {
      if (test) {
        const f = new Uint8Array(4004);
        f.set(cells);
        f.set(cursor, 4000);
        frames.push(f);
      }
      if (queue.length) return takeEvent();
      if (test && test.keys !== undefined) env.exit(254, 0, 0);
      return new Promise((resolve) => { wake = () => resolve(takeEvent()); });
    }),
    key_waiting: () => {
      for (let i = 0; i < queue.length; ++i) {
        if (isMove(queue[i])) queue.splice(i--, 1);
        else if (queue[i][0] === 0 && queue[i][1] !== 0) return 1;
      }
      return 0;
    },
    buttons: () => buttons,
    restart_mouse: () => {
      for (let i = 0; i < queue.length; ++i)
        if (queue[i][0] === 0 && queue[i][1] >= MOUSE_UP && queue[i][1] <= LEFT_BUTTON)
          queue.splice(i--, 1);
    },
    // Waits keep to the clock: a wait that the browser let run late shortens the next.
    sleep: waiting((ms) => {
      const now = performance.now();
      clock = Math.max(clock, now - 1000) + ms;
      return new Promise((resolve) => setTimeout(resolve, Math.max(0, clock - now)));
    }),
    exit: (code, p, n) => {
      const message = n ? utf8(bytes(p, n)) : "";
      if (!text) ended(code, message, frames);
      throw ENDED;
    },
    image_size: () => image.length,
    image_read: (position, p, n) => {
      const part = image.subarray(position, position + n);
      bytes(p, part.length).set(part);
      return part.length;
    },
    save_begin: (p, n) => { saving = {name: utf8(bytes(p, n)), parts: []}; },
    save_write: (p, n) => { saving.parts.push(bytes(p, n).slice()); },
    save_end: (keep) => {
      if (keep) download(saving.name, saving.parts);
      saving = null;
    },
    print_begin: () => { printing = []; },
    print_write: (p, n) => { printing.push(...bytes(p, n)); },
    print_end: () => {
      const pages = Array.from(printing.filter((b) => b !== 13),
        (b) => (b === 10 ? "\n" : b === 12 ? "\f" : CP437[b])).join("").split("\f");
      if (pages.length > 1 && pages[pages.length - 1] === "") pages.pop();
      const out = $("print");
      out.replaceChildren(...pages.map((page) => {
        const pre = document.createElement("pre");
        pre.textContent = page;
        return pre;
      }));
      setTimeout(() => window.print(), 0);
      printing = null;
    },
    output: (p, n) => { output.push(bytes(p, n).slice()); },
    remark: (p, n) => console.info(utf8(bytes(p, n))),
    text_run: () => (text ? 1 : 0),
  };
  return WebAssembly.instantiate(module, {env}).then(async (instance) => {
    ex = instance.exports;
    memory = ex.memory;
    const name = new TextEncoder().encode(fileName).slice(0, 255);
    bytes(ex.selfdoc_name(), 256).set([...name, 0]);
    const shown = Array.from(fileName, (c) => (c === " " ? 32 : CP437.indexOf(c)))
      .map((b) => (b > 0 ? b : 63)).slice(0, 255);
    bytes(ex.selfdoc_screen_name(), 256).set([...shown, 0]);
    for (;;) {
      try {
        ex.selfdoc_start();
      } catch (e) {
        if (e === ENDED) return output;
        throw e;
      }
      ex.asyncify_stop_unwind();
      state = 0;
      resumed = await pending;
      ex.asyncify_start_rewind(ex.selfdoc_async_stack());
      state = 2;
    }
  });
}

function ended(code, message, frames) {
  if (test) Object.assign(test, {exit: code, message, frames, ended: performance.now()});
  $("ended").hidden = false;
  if (message) $("message").textContent = message;
}

$("again").addEventListener("click", () => {
  $("ended").hidden = true;
  start();
});
$("save").addEventListener("click", (e) => {
  e.preventDefault();
  run(true).then((output) => download(fileName.replace(/\.html?$/i, "") + ".txt", output));
});

function failed(e) {
  $("ended").hidden = false;
  $("again").hidden = !module;
  $("message").textContent = "The document cannot be shown: " + e;
}

function start() {
  if (test) test.started = performance.now();
  $("wrap").focus();
  run(false).catch(failed);
}
window.addEventListener("resize", layout);
layout();
WebAssembly.compile(image.subarray(0, PROGRAM_SIZE)).then((m) => {
  module = m;
  start();
}, failed);
});
