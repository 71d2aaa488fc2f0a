// The page around the game: checks that the browser can run it, downloads
// and compiles it with a visible progress, hands it the canvas, keeps the
// keyboard on it, and says so in plain words when it cannot run or has
// ended. The page's state is on <body data-state>: loading, running, failed
// or ended; the style sheet shows the matching section. <body data-program>
// names the program's files (NAME.js, NAME.wasm).
"use strict";
(function () {
  const body = document.body;
  const canvas = document.getElementById("qtcanvas");
  const progress = document.getElementById("progress");
  const status = document.getElementById("status");
  const program = body.dataset.program || "zelvora";

  function setState(state) {
    body.dataset.state = state;
  }

  function fail(reason) {
    document.getElementById("reason").textContent = reason;
    setState("failed");
  }

  function setStatus(chinese, english) {
    status.textContent = chinese + " ";
    const en = document.createElement("span");
    en.className = "en";
    en.textContent = english;
    status.appendChild(en);
  }

  function hasWebGL() {
    try {
      const c = document.createElement("canvas");
      return !!(c.getContext("webgl2") || c.getContext("webgl"));
    } catch (e) {
      return false;
    }
  }

  // Fetches url as bytes, reporting the share received so far; the share is
  // unknown (null) where the server gives no length, or gives that of a
  // compressed body.
  async function download(url, onProgress) {
    const response = await fetch(url);
    if (!response.ok)
      throw new Error(url + ": " + response.status + " " + response.statusText);
    const total = Number(response.headers.get("Content-Length")) || 0;
    if (!response.body) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      onProgress(total && received <= total ? received / total : null);
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  function loadScript(url) {
    return new Promise(function (resolve, reject) {
      const script = document.createElement("script");
      script.src = url;
      script.onload = resolve;
      script.onerror = function () {
        reject(new Error(url + " could not be loaded"));
      };
      document.head.appendChild(script);
    });
  }

  // Keys the game takes that the browser would otherwise act on: the arrows
  // and Space scroll, Enter and Space press a focused control, Tab moves the
  // focus off the canvas. The game still gets every one of them.
  const gameKeys = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown",
    " ", "Spacebar", "Enter", "Tab"]);
  window.addEventListener("keydown", function (event) {
    if (body.dataset.state === "running" && gameKeys.has(event.key))
      event.preventDefault();
  }, true);

  // The game's window keeps the keyboard: the canvas takes the focus when
  // the game shows and whenever it is clicked (the game's own handling of
  // the press stops the browser from focusing it).
  canvas.addEventListener("pointerdown", function () {
    canvas.focus({ preventScroll: true });
  });

  // Called by the game when its main window has closed (the Exit command):
  // a page cannot close its own tab, so it says that the game has ended.
  window.zelvoraEnded = function () {
    setState("ended");
  };
  document.getElementById("again").addEventListener("click", function () {
    location.reload();
  });

  async function start() {
    if (typeof WebAssembly !== "object" ||
        typeof WebAssembly.instantiate !== "function") {
      fail("此浏览器不支持 WebAssembly，或已将其关闭。");
      return;
    }
    if (!hasWebGL()) {
      fail("此浏览器不支持 WebGL，或已将其关闭。");
      return;
    }
    let module;
    try {
      const [bytes] = await Promise.all([
        download(program + ".wasm", function (share) {
          if (share === null) progress.removeAttribute("value");
          else progress.value = share;
        }),
        loadScript(program + ".js"),
      ]);
      setStatus("正在启动…", "Starting…");
      progress.removeAttribute("value");
      module = await WebAssembly.compile(bytes);
    } catch (error) {
      fail("下载失败：" + error.message);
      return;
    }
    try {
      await createQtAppInstance({
        qtContainerElements: [canvas],
        qtFontDpi: 96,
        instantiateWasm: function (imports, done) {
          WebAssembly.instantiate(module, imports).then(function (instance) {
            done(instance, module);
          }, function (error) {
            fail("启动失败：" + error.message);
          });
          return {};
        },
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
        onAbort: function (text) { fail("程序出错：" + text); },
      });
    } catch (error) {
      fail("启动失败：" + (error && error.message ? error.message : error));
      return;
    }
    if (body.dataset.state !== "loading") return;
    setState("running");
    canvas.focus({ preventScroll: true });
  }

  start();
})();
