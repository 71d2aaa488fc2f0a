// What a player downloads: the files of each page's folder as a host that
// serves compressed files sends them, with Brotli and with gzip, split into
// Qt, the game's own code, its fonts and the page around them; and the
// sections of each program's WebAssembly, to show where its bytes are.
//
// A file is counted as served: the build's compressed copy beside it
// (NAME.br, NAME.gz: Brotli quality 11 and gzip -9, tools/web-page.py) where
// there is one, else compressed here at the same levels, or as it is when
// that is no smaller (an image). The split:
//   page       every file of the folder but the program and the copies
//   fonts      the subset faces (the build's fonts folder), each compressed
//              alone: the programs carry them inside their WebAssembly
//   Qt         the bare page's program (bare.cpp, with the same fonts) less
//              the fonts
//   game code  the game's program less the bare page's
// Compressed sizes do not add up exactly (a font inside the WebAssembly is
// compressed along with its neighbours), so the split is an estimate; the
// totals are the bytes served.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { MB, kB, ratio, row, verdict } from './stats.mjs';

const PROGRAM = ['zelvora.wasm', 'zelvora.js'];
const ENCODINGS = { brotli: '.br', gzip: '.gz' };
const KINDS = ['raw', 'brotli', 'gzip'];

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
function minus(a, b) {
  const s = zero();
  for (const k of KINDS) s[k] = a[k] - b[k];
  return s;
}
const sum = (files) => files.reduce((s, f) => add(s, served(f)), zero());

// The files of a page folder: { program: [...], page: [...] } (paths).
function folderFiles(folder) {
  const names = fs.readdirSync(folder)
    .filter((n) => !Object.values(ENCODINGS).some((suffix) => n.endsWith(suffix)))
    .sort();
  for (const n of PROGRAM)
    if (!names.includes(n)) throw new Error(`${folder} holds no ${n}`);
  return {
    program: PROGRAM.map((n) => path.join(folder, n)),
    page: names.filter((n) => !PROGRAM.includes(n)).map((n) => path.join(folder, n)),
  };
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

// Sizes of the game's folder and the bare page's, and the split.
export function measureDownload(site, fontDir) {
  const game = folderFiles(path.join(site, 'zelvora'));
  const bare = folderFiles(path.join(site, 'bare'));
  const fontFiles = fs.readdirSync(fontDir).filter((f) => f.endsWith('.ttf')).sort();
  if (!fontFiles.length) throw new Error(`no fonts in ${fontDir}`);
  const fonts = {};
  for (const f of fontFiles) {
    const bytes = fs.readFileSync(path.join(fontDir, f));
    fonts[f] = { raw: bytes.length, ...packed(bytes) };
  }
  const font = Object.values(fonts).reduce(add, zero());
  const page = sum(game.page);
  const gameProgram = sum(game.program);
  const bareProgram = sum(bare.program);
  const files = {};
  for (const f of [...game.page, ...game.program]) files[path.basename(f)] = served(f);
  for (const f of bare.program) files['bare ' + path.basename(f)] = served(f);
  return {
    page, fonts: font, qt: minus(bareProgram, font), code: minus(gameProgram, bareProgram),
    total: add(page, gameProgram), bare: add(sum(bare.page), bareProgram),
    fontFiles: fonts, files,
    sections: {
      game: wasmSections(path.join(site, 'zelvora/zelvora.wasm')),
      bare: wasmSections(path.join(site, 'bare/zelvora.wasm')),
    },
  };
}

// The split and the sections, printed; the rows of the table.
export function reportDownload(s, say) {
  const cell = (v) => `${kB(v.raw).padStart(11)} ${kB(v.brotli).padStart(11)} ${kB(v.gzip).padStart(11)}`;
  say(`Download, ${'raw'.padStart(11)} ${'Brotli'.padStart(11)} ${'gzip'.padStart(11)}:`);
  for (const [name, v] of Object.entries({
    page: s.page, fonts: s.fonts, Qt: s.qt, 'game code': s.code,
    'game total': s.total, 'bare total': s.bare,
  })) say(`  ${name.padEnd(24)} ${cell(v)}`);
  for (const [name, v] of Object.entries({ ...s.files, ...s.fontFiles }))
    say(`  ${name.padEnd(24)} ${cell(v)}`);
  say('WebAssembly sections, game / bare:');
  for (const name of Object.keys({ ...s.sections.game, ...s.sections.bare }))
    say(`  ${name.padEnd(24)} ${kB(s.sections.game[name] || 0).padStart(11)} ${kB(s.sections.bare[name] || 0).padStart(11)}`);

  const own = add(s.code, s.fonts);
  return [
    row('download, Brotli', MB(s.total.brotli), MB(s.bare.brotli), ratio(s.total.brotli / s.bare.brotli),
      '≤ 1.6 MB', verdict(s.total.brotli <= 1.6e6)),
    row('download, gzip -9', MB(s.total.gzip), MB(s.bare.gzip), ratio(s.total.gzip / s.bare.gzip),
      '≤ 2.0 MB', verdict(s.total.gzip <= 2.0e6)),
    row('download, raw', MB(s.total.raw), MB(s.bare.raw), ratio(s.total.raw / s.bare.raw)),
    row('  of which Qt, Brotli / gzip', `${kB(s.qt.brotli)} / ${kB(s.qt.gzip)}`),
    row('  game code + fonts, Brotli / gzip', `${kB(own.brotli)} / ${kB(own.gzip)}`, '', '',
      '< 150 kB', verdict(own.brotli < 150e3 && own.gzip < 150e3)),
    row('  page, Brotli / gzip', `${kB(s.page.brotli)} / ${kB(s.page.gzip)}`),
  ];
}
