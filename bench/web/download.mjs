// What a player downloads: every file of each page's folder as a host
// that serves compressed files sends them, with Brotli and with gzip, split
// into the program's code (zelvora.wasm), its glue (zelvora.js), its fonts
// (fonts/*.woff2) and the page (every other file: the document, its style
// and script, the service worker, the manifest and icons); and the sections
// of each program's WebAssembly, to show where its bytes are.
//
// A file is counted as served: the build's compressed copy beside it
// (NAME.br, NAME.gz: Brotli quality 11 and gzip -9, tools/web-page.py) where
// there is one, else compressed here at the same levels, or as it is when
// that is no smaller (an image, a WOFF2 font, compressed already).
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { kB, ratio, row, verdict } from './stats.mjs';

const ENCODINGS = { brotli: '.br', gzip: '.gz' };
const KINDS = ['raw', 'brotli', 'gzip'];
const PARTS = ['code', 'glue', 'fonts', 'page'];

function packed(bytes) {
  return {
    brotli: zlib.brotliCompressSync(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }).length,
    gzip: zlib.gzipSync(bytes, { level: 9 }).length,
  };
}

// FILE as served, raw and with each encoding.
function served(file) {
  const bytes = fs.readFileSync(file);
  const here = packed(bytes);
  const s = { raw: bytes.length };
  for (const [encoding, suffix] of Object.entries(ENCODINGS))
    s[encoding] = fs.existsSync(file + suffix)
      ? fs.statSync(file + suffix).size
      : Math.min(bytes.length, here[encoding]);
  return s;
}

const zero = () => ({ raw: 0, brotli: 0, gzip: 0 });
function add(a, b) {
  const s = zero();
  for (const k of KINDS) s[k] = a[k] + b[k];
  return s;
}

// Which part of the download a file of the folder (its path inside) is.
function part(name) {
  if (name === 'zelvora.wasm') return 'code';
  if (name === 'zelvora.js') return 'glue';
  if (name.startsWith('fonts/')) return 'fonts';
  return 'page';
}

// A page folder served: each file (its path inside the folder, the
// compressed copies aside) as served, each part's sum and the total.
function folder(dir) {
  const names = fs.readdirSync(dir, { recursive: true })
    .filter((n) => fs.statSync(path.join(dir, n)).isFile())
    .filter((n) => !Object.values(ENCODINGS).some((suffix) => n.endsWith(suffix)))
    .sort();
  for (const n of ['zelvora.wasm', 'zelvora.js', 'index.html'])
    if (!names.includes(n)) throw new Error(`${dir} holds no ${n}`);
  const files = Object.fromEntries(names.map((n) => [n, served(path.join(dir, n))]));
  const parts = Object.fromEntries(PARTS.map((p) => [p, zero()]));
  for (const [n, v] of Object.entries(files)) parts[part(n)] = add(parts[part(n)], v);
  return { files, parts, total: Object.values(parts).reduce(add, zero()) };
}

const SECTION_NAMES = ['custom', 'type', 'import', 'function', 'table', 'memory',
  'global', 'export', 'start', 'element', 'code', 'data', 'data count'];

// Reads a WebAssembly file's bytes in order from just after its header;
// `at` is where the next read starts.
export class WasmReader {
  constructor(bytes) {
    this.bytes = bytes;
    this.at = 8;
  }

  byte() {
    return this.bytes[this.at++];
  }

  // An unsigned LEB128 number.
  leb() {
    let value = 0, shift = 0, byte;
    do {
      byte = this.bytes[this.at++];
      value += (byte & 0x7f) * 2 ** shift;
      shift += 7;
    } while (byte & 0x80);
    return value;
  }

  // The next N bytes as text.
  text(n) {
    const t = this.bytes.subarray(this.at, this.at + n).toString();
    this.at += n;
    return t;
  }
}

// The bytes of each section of a WebAssembly file (custom sections by their
// names).
export function wasmSections(file) {
  const b = fs.readFileSync(file);
  if (b.readUInt32LE(0) !== 0x6d736100) throw new Error(`${file} is no WebAssembly`);
  const r = new WasmReader(b);
  const out = {};
  while (r.at < b.length) {
    const id = r.byte();
    const size = r.leb();
    const start = r.at;
    let name = SECTION_NAMES[id] ?? `section ${id}`;
    if (id === 0) name = `custom "${r.text(r.leb())}"`;
    out[name] = (out[name] || 0) + size;
    r.at = start + size;
  }
  return out;
}

// Sizes of the game's folder and the bare page's.
export function measureDownload(site) {
  return {
    game: folder(path.join(site, 'zelvora')),
    bare: folder(path.join(site, 'bare')),
    sections: {
      game: wasmSections(path.join(site, 'zelvora/zelvora.wasm')),
      bare: wasmSections(path.join(site, 'bare/zelvora.wasm')),
    },
  };
}

const PART_NAMES = {
  code: 'the program (zelvora.wasm)', glue: 'its glue (zelvora.js)', fonts: 'the fonts',
  page: 'the page',
};

// The parts, files and sections, printed; the rows of the table.
export function reportDownload(s, say) {
  const cell = (v) => `${kB(v.raw).padStart(11)} ${kB(v.brotli).padStart(11)} ${kB(v.gzip).padStart(11)}`;
  say(`Download, game then bare, ${'raw'.padStart(11)} ${'Brotli'.padStart(11)} ${'gzip'.padStart(11)}:`);
  for (const [who, f] of [['game', s.game], ['bare', s.bare]]) {
    for (const p of PARTS) say(`  ${who} ${PART_NAMES[p].padEnd(28)} ${cell(f.parts[p])}`);
    say(`  ${who} ${'total'.padEnd(28)} ${cell(f.total)}`);
  }
  for (const [name, v] of Object.entries(s.game.files)) say(`  ${name.padEnd(33)} ${cell(v)}`);
  say('WebAssembly sections, game / bare:');
  for (const name of Object.keys({ ...s.sections.game, ...s.sections.bare }))
    say(`  ${name.padEnd(24)} ${kB(s.sections.game[name] || 0).padStart(11)} ${kB(s.sections.bare[name] || 0).padStart(11)}`);

  const g = s.game.total, b = s.bare.total;
  return [
    row("everything the page's folder serves, Brotli", kB(g.brotli), kB(b.brotli), ratio(g.brotli / b.brotli),
      '≤ 150 kB', verdict(g.brotli <= 150e3)),
    row('  the same, gzip -9', kB(g.gzip), kB(b.gzip), ratio(g.gzip / b.gzip)),
    row('  the same, raw', kB(g.raw), kB(b.raw), ratio(g.raw / b.raw)),
    ...PARTS.map((p) => row(`  of which ${PART_NAMES[p]}, Brotli / gzip`,
      `${kB(s.game.parts[p].brotli)} / ${kB(s.game.parts[p].gzip)}`,
      `${kB(s.bare.parts[p].brotli)} / ${kB(s.bare.parts[p].gzip)}`)),
  ];
}
