// Where the bytes of a WebAssembly program are: its sections, its largest
// functions and its functions summed by library or class (the prefix of
// their names), read from a build that kept its function names (the
// web-bench preset's target bench_web_names: the game linked again with
// --profiling-funcs, otherwise as shipped).
//
//   node bench/web/wasm-parts.mjs FILE.wasm [--top N]
//
// A function's size is its body in the code section. Names are demangled
// with llvm-cxxfilt when it is there. The groups, by the start of a name:
// the C++ runtime (std::, __), Emscripten's, the game's classes each by the
// class (T...), the other lower-case names (libc, the game's free
// functions), the unnamed and the rest.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { WasmReader, wasmSections } from './download.mjs';

function usage(why) {
  console.error(`wasm-parts.mjs: ${why}\nusage: node bench/web/wasm-parts.mjs FILE.wasm [--top N]`);
  process.exit(2);
}

// The bodies' sizes and the names (the "name" section's function names),
// by function index.
function functions(bytes) {
  const r = new WasmReader(bytes);
  const leb = () => r.leb();
  let imported = 0;
  const sizes = [];
  const names = new Map();
  while (r.at < bytes.length) {
    const id = r.byte();
    const size = leb();
    const end = r.at + size;
    if (id === 2) { // imports: the functions among them come first
      for (let n = leb(); n > 0; --n) {
        r.text(leb()); // the module's name
        r.text(leb()); // the field's
        const limits = () => {
          const flags = leb();
          leb();
          if (flags & 1) leb();
        };
        switch (r.byte()) {
          case 0: leb(); ++imported; break; // a function: its type
          case 1: r.at++; limits(); break; // a table: its element type, limits
          case 2: limits(); break; // a memory
          case 3: r.at += 2; break; // a global: its type, mutability
          case 4: r.at++; leb(); break; // a tag
        }
      }
    } else if (id === 10) {
      for (let n = leb(); n > 0; --n) {
        const body = leb();
        sizes.push(body);
        r.at += body;
      }
    } else if (id === 0) {
      if (r.text(leb()) === 'name') {
        while (r.at < end) {
          const sub = r.byte();
          const subEnd = leb() + r.at;
          if (sub === 1) {
            for (let k = leb(); k > 0; --k) {
              const index = leb();
              names.set(index, r.text(leb()));
            }
          }
          r.at = subEnd;
        }
      }
    }
    r.at = end;
  }
  return sizes.map((size, k) => ({ size, name: names.get(imported + k) ?? `function ${imported + k}` }));
}

function demangle(names) {
  try {
    const out = execFileSync('llvm-cxxfilt-14', [], { input: names.join('\n'), maxBuffer: 1 << 28 });
    return out.toString().split('\n');
  } catch {
    return names;
  }
}

// The library a (demangled) function belongs to.
function group(name) {
  if (/^function \d+$/.test(name)) return 'unnamed';
  const m = name.match(/^(?:[\w:<>, ]+ )?(?:\(anonymous namespace\)::)?(std::|__cxxabiv1|__|emscripten|T[A-Z]\w*)/);
  if (!m) return /^[a-z_]/.test(name) ? 'lower-case names (libc, free functions)' : 'other';
  const g = m[1];
  if (g === 'std::' || g.startsWith('__')) return 'C++ runtime (std::, __)';
  if (g.startsWith('emscripten')) return 'Emscripten';
  return g;
}

function main() {
  const args = process.argv.slice(2);
  let top = 30, file = null;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--top') {
      top = Number(args[++i]);
      if (!Number.isInteger(top) || top < 1) usage('--top needs a whole number above 0');
    } else if (args[i].startsWith('-')) usage(`unknown option ${args[i]}`);
    else file = args[i];
  }
  if (!file) usage('no file');
  const bytes = fs.readFileSync(file);
  const kB = (n) => (n / 1000).toFixed(1).padStart(9) + ' kB';
  console.log(`${file}: ${kB(bytes.length)}`);
  for (const [name, size] of Object.entries(wasmSections(file))) console.log(`  section ${name.padEnd(28)} ${kB(size)}`);

  const fns = functions(bytes);
  const plain = demangle(fns.map((f) => f.name));
  fns.forEach((f, k) => {
    f.name = plain[k] || f.name;
  });
  const named = fns.filter((f) => !f.name.startsWith('function ')).length;
  console.log(`\n${fns.length} functions, ${named} of them named; the code section's bodies by library:`);
  const groups = new Map();
  for (const f of fns) {
    const g = group(f.name);
    const s = groups.get(g) || { size: 0, count: 0 };
    s.size += f.size;
    s.count += 1;
    groups.set(g, s);
  }
  for (const [g, s] of [...groups].sort((a, b) => b[1].size - a[1].size).slice(0, top))
    console.log(`  ${g.padEnd(32)} ${kB(s.size)} in ${s.count} functions`);
  console.log(`\nThe ${top} largest functions:`);
  for (const f of [...fns].sort((a, b) => b.size - a.size).slice(0, top))
    console.log(`  ${kB(f.size)}  ${f.name.length > 110 ? f.name.slice(0, 107) + '...' : f.name}`);
}

main();
