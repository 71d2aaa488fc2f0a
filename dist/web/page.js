// The page around the game: checks that the browser can run it, downloads
// and compiles it with a true progress and the fonts it draws with, and
// hands it the screen its windows go on (#screen); on a touch screen it
// fits the game's window to the screen and offers on-screen keys; it pauses the game when hidden, keeps
// itself for offline play (sw.js) and says in plain words what went wrong.
//
// The page's state is on <body data-state>: loading, running, failed or
// ended; the style sheet shows the matching section. A failure's kind is on
// <body data-failure>. <body data-program> names the program's files
// (NAME.js, NAME.wasm); data-build is the build's id and data-wasm-bytes
// the size of NAME.wasm, both written by the build (tools/web-page.py).
"use strict";
(function () {
  // When the page's own script began, on the browser's performance
  // timeline (its developer tools show it; so does the bench).
  if (window.performance && typeof performance.mark === "function") performance.mark("page.js");
  const body = document.body;
  const stage = document.getElementById("stage");
  const screen = document.getElementById("screen");
  const progress = document.getElementById("progress");
  const status = document.getElementById("status");
  const program = body.dataset.program || "zelvora";
  const wasmBytes = Number(body.dataset.wasmBytes) || 0;
  let game = null; // the program's module once it runs

  function setState(state) {
    body.dataset.state = state;
  }

  function setStatus(chinese, english) {
    status.textContent = chinese + " ";
    const en = document.createElement("span");
    en.className = "en";
    en.textContent = english;
    status.appendChild(en);
  }

  // --------------------------------------------------------------- failures

  // Each failure: its heading and its words, in Chinese and in English, and
  // whether trying again (reloading) can help.
  const failures = {
    "no-wasm": {
      title: ["此浏览器不能运行 WebAssembly", "This browser cannot run WebAssembly"],
      text: ["Zelvora 需要 WebAssembly。请换用较新的浏览器，或在浏览器设置中打开它。",
        "Zelvora needs WebAssembly: use a current browser, or switch it on in the browser's settings."],
      retry: false,
    },
    "no-canvas": {
      title: ["此浏览器不能绘制游戏画面", "This browser cannot draw the game"],
      text: ["Zelvora 用浏览器的画布 (canvas) 绘制画面。请换用较新的浏览器，或在浏览器设置中允许画布。",
        "Zelvora draws on the browser's canvas: use a current browser, or allow the canvas in the browser's settings."],
      retry: false,
    },
    "download": {
      title: ["无法下载游戏", "The game could not be downloaded"],
      text: ["请检查网络连接，然后重试。", "Check the connection, then try again."],
      retry: true,
    },
    "stopped": {
      title: ["游戏因错误而停止", "The game stopped on an error"],
      text: ["游戏遇到了无法继续的错误。重新载入即可再玩。",
        "The game met an error it cannot go on from. Reload to play again."],
      retry: true,
    },
  };

  // Shows failure Kind with Detail (an error's text, or nothing). The first
  // failure stays: what follows from it is no news.
  function fail(kind, detail) {
    if (body.dataset.state === "failed" || body.dataset.state === "ended") return;
    const f = failures[kind];
    document.getElementById("failed-title").textContent = f.title[0];
    document.getElementById("failed-title-en").textContent = f.title[1];
    document.getElementById("failed-text").textContent = f.text[0];
    document.getElementById("failed-text-en").textContent = f.text[1];
    document.getElementById("detail").textContent = detail || "";
    document.getElementById("retry").hidden = !f.retry;
    body.dataset.failure = kind;
    setState("failed");
  }
  document.getElementById("retry").addEventListener("click", function () {
    location.reload();
  });

  function message(error) {
    if (error && typeof error.message === "string") return error.message;
    return String(error);
  }

  // Whether the browser gives the page a 2D canvas to draw on; the check's
  // canvas is never part of the page.
  function hasCanvas() {
    try {
      return !!document.createElement("canvas").getContext("2d");
    } catch (e) {
      return false;
    }
  }

  // A failure to fetch something, as opposed to one to run it.
  class DownloadError extends Error {}

  function loadScript(url) {
    return new Promise(function (resolve, reject) {
      const script = document.createElement("script");
      script.src = url;
      script.onload = resolve;
      script.onerror = function () {
        reject(new DownloadError(url + " could not be loaded"));
      };
      document.head.appendChild(script);
    });
  }

  // Fetches and compiles the program's WebAssembly, reporting the share
  // received so far. The share counts the bytes as they arrive unpacked,
  // against the size the build wrote down, so that it runs from 0 to 1 once
  // whatever encoding the host chose. Where the browser and the host's MIME
  // type allow, the code is compiled as it streams in.
  async function compile(url, onProgress) {
    let response;
    try {
      response = await fetch(url);
    } catch (error) {
      throw new DownloadError(url + ": " + message(error));
    }
    if (!response.ok)
      throw new DownloadError(url + ": " + response.status + " " + response.statusText);
    let received = 0;
    let broken = null;
    let bytes = response.body;
    if (bytes && wasmBytes) {
      bytes = bytes.pipeThrough(new TransformStream({
        transform(chunk, controller) {
          received += chunk.length;
          onProgress(Math.min(received / wasmBytes, 1));
          controller.enqueue(chunk);
        },
      }));
    }
    const type = (response.headers.get("Content-Type") || "").split(";")[0].trim();
    const counted = new Response(bytes, { headers: { "Content-Type": type } });
    try {
      if (typeof WebAssembly.compileStreaming === "function" && type === "application/wasm")
        return await WebAssembly.compileStreaming(counted);
      return await WebAssembly.compile(await counted.arrayBuffer());
    } catch (error) {
      broken = error;
    }
    if (broken instanceof WebAssembly.CompileError) throw broken;
    throw new DownloadError(url + ": " + message(broken));
  }

  // The faces the page carries (page.css), every one loaded before the
  // program measures a text with it.
  const FACES = ['12px "WenQuanYi Micro Hei"', '12px "Liberation Sans"',
    'bold 12px "Liberation Sans"', '12px "DejaVu Sans"'];

  async function loadFonts() {
    if (!document.fonts || typeof document.fonts.load !== "function") return;
    const loaded = await Promise.all(FACES.map(function (face) {
      return document.fonts.load(face).catch(function () { return []; });
    }));
    loaded.forEach(function (faces, i) {
      if (!faces.length) throw new DownloadError("the font " + FACES[i] + " could not be loaded");
    });
  }

  // ------------------------------------------------------------ the screen

  // On a touch screen (the browser's own judgement of its pointers) the
  // page shows its controls and scales the game's window up to the room
  // left. The screen is laid out at the room's size divided by the scale
  // and shown through a CSS transform of that scale, while the program is
  // told that a pixel of the screen covers the device's ratio times the
  // scale: so it draws its pictures at the device's own resolution, sharp,
  // and the scale can change at any time (a turn of the device). With a
  // mouse alone the window keeps its natural size and the browser's zoom
  // works as anywhere.
  const coarse = window.matchMedia("(any-pointer: coarse)");
  let scale = 1;

  function deviceRatio() {
    return window.devicePixelRatio || 1;
  }

  function touchScreen() {
    return coarse.matches;
  }

  // The scale that fits the window into the room; a scale at which the
  // device draws whole pixels is preferred when it gives up little room.
  function fittingScale(room, size) {
    const fit = Math.min(room.width / size[0], room.height / size[1]);
    const ratio = deviceRatio();
    const whole = Math.floor(fit * ratio) / ratio;
    return whole >= 0.85 * fit && whole > 0 ? whole : fit;
  }

  function layout() {
    const touch = touchScreen();
    body.classList.toggle("touch", touch);
    body.dataset.orientation = window.innerHeight >= window.innerWidth ? "portrait" : "landscape";
    const room = stage.getBoundingClientRect();
    const size = game ? game.zelvoraWindowSize() : null;
    // A margin round the window.
    const want = touch && size
      ? fittingScale({ width: room.width - 8, height: room.height - 8 }, size) : 1;
    scale = want;
    body.dataset.scale = String(scale);
    // A whole number of the screen's pixels each way, where the program
    // centres its windows.
    screen.style.width = Math.floor(room.width / scale) + "px";
    screen.style.height = Math.floor(room.height / scale) + "px";
    screen.style.transform = scale === 1 ? "" : "scale(" + scale + ")";
    // The game's window goes to the middle of the new screen, its pictures
    // drawn again at the new ratio.
    if (game && body.dataset.state === "running") game.zelvoraFollowScreen();
  }

  window.addEventListener("resize", layout);
  if (coarse.addEventListener) coarse.addEventListener("change", layout);
  layout();

  // ------------------------------------------------------------- the keys

  // The on-screen controls press the keys they show: a keydown (and its
  // keyup) on the screen, from where it reaches the game as the keyboard's
  // do, so that the game cannot tell them from the keyboard's. The game
  // keeps the browser's own action from every key it takes (scrolling,
  // pressing a focused control). Held, a control marked
  // data-repeat repeats as a held key does: after a first pause, at the
  // keyboard's usual rate.
  const REPEAT_DELAY_MS = 300;
  const REPEAT_EVERY_MS = 50;
  const codes = { ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Enter: 13 };

  function sendKey(type, key, repeat) {
    screen.dispatchEvent(new KeyboardEvent(type, {
      key: key, code: key, keyCode: codes[key], which: codes[key],
      repeat: repeat, bubbles: true, cancelable: true,
    }));
  }

  for (const button of document.querySelectorAll(".pad button")) {
    const key = button.dataset.key;
    let pointer = null;
    let timer = 0;
    function release() {
      if (pointer === null) return;
      pointer = null;
      clearTimeout(timer);
      button.classList.remove("held");
      sendKey("keyup", key, false);
    }
    button.addEventListener("pointerdown", function (event) {
      event.preventDefault();
      if (pointer !== null || body.dataset.state !== "running") return;
      pointer = event.pointerId;
      try {
        button.setPointerCapture(pointer);
      } catch (e) {
        // A pointer the browser has already let go of.
      }
      button.classList.add("held");
      dismissPaused();
      sendKey("keydown", key, false);
      if (button.hasAttribute("data-repeat")) {
        const again = function () {
          if (pointer === null) return;
          sendKey("keydown", key, true);
          timer = setTimeout(again, REPEAT_EVERY_MS);
        };
        timer = setTimeout(again, REPEAT_DELAY_MS);
      }
    });
    for (const end of ["pointerup", "pointercancel", "lostpointercapture"])
      button.addEventListener(end, function (event) {
        if (event.pointerId === pointer) release();
      });
    // No menu, selection or focus of the button's own.
    button.addEventListener("contextmenu", function (event) {
      event.preventDefault();
    });
  }

  // --------------------------------------------------- a page out of sight

  // Hidden (another tab, another app, the screen off), the page stops the
  // game's clock as the Pause command does, and when it is seen again says
  // that the game is paused; continuing is the player's (Enter, the pause
  // control or the menu). A clock already stopped stays as it is.
  const paused = document.getElementById("paused");
  let pausedWatch = 0;

  function dismissPaused() {
    paused.hidden = true;
    clearInterval(pausedWatch);
  }

  function pageHidden() {
    if (!game || body.dataset.state !== "running") return;
    if (game.zelvoraPageHidden()) {
      paused.hidden = false;
      // Gone once the clock runs again, however the player restarts it.
      clearInterval(pausedWatch);
      pausedWatch = setInterval(function () {
        if (game.zelvoraClockRunning()) dismissPaused();
      }, 250);
    }
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") pageHidden();
  });
  // Older iPhones and iPads say only this when the player leaves the page
  // (kept in the back-forward cache, to be shown again as it was).
  window.addEventListener("pagehide", pageHidden);

  // ------------------------------------------------ what the program says

  // Called by the game when its main window has closed (the Exit command):
  // a page cannot close its own tab, so it says that the game has ended.
  window.zelvoraEnded = function () {
    dismissPaused();
    setState("ended");
  };
  document.getElementById("again").addEventListener("click", function () {
    location.reload();
  });

  // Called by the game with the text of an error it survived: the page's
  // own message box, over the game until it is dismissed (Enter, Escape or
  // its button). Meanwhile no key reaches the game.
  const errorBox = document.getElementById("error");
  window.zelvoraError = function (text) {
    document.getElementById("error-text").textContent = String(text);
    errorBox.hidden = false;
    document.getElementById("error-ok").focus({ preventScroll: true });
  };
  function closeError() {
    errorBox.hidden = true;
    document.getElementById("error-ok").blur();
  }
  document.getElementById("error-ok").addEventListener("click", closeError);
  window.addEventListener("keydown", function (event) {
    if (errorBox.hidden) return;
    event.stopPropagation();
    event.preventDefault();
    if (event.key === "Enter" || event.key === "Escape" || event.key === " ") closeError();
  }, true);

  // An error that ends the program: its own abort, or a fault that reached
  // the page uncaught while the program ran.
  window.addEventListener("error", function (event) {
    if (game) fail("stopped", event.message || message(event.error));
  });
  // A promise nobody waited on, rejected. The program has stopped only if
  // the reason is its own: a WebAssembly trap or its abort (both a
  // RuntimeError), or a C++ exception that escaped it (thrown to
  // JavaScript as a number). Anything else is the toolkit's or the
  // browser's (WebKit, for one, rejects a permission name it does not
  // know), and the program runs on.
  function programStopped(reason) {
    return reason instanceof WebAssembly.RuntimeError || typeof reason === "number";
  }
  window.addEventListener("unhandledrejection", function (event) {
    if (!game) return;
    if (programStopped(event.reason)) {
      fail("stopped", message(event.reason));
    } else {
      event.preventDefault();
      console.warn("Zelvora runs on after a rejection it did not cause: " + message(event.reason));
    }
  });

  // ----------------------------------------------------- a page that keeps

  // The service worker keeps the page's files for offline play. A new
  // build's worker waits until the player asks for it, so that a page never
  // runs with files of two builds.
  const update = document.getElementById("update");
  function offerUpdate(worker) {
    update.hidden = false;
    update.onclick = function () {
      worker.postMessage("activate");
    };
  }
  // Registered once the game runs, so that the worker's copies of the files
  // never share the connection with the page's own first download, and
  // find them in the browser's cache (sw.js).
  function keepForOffline() {
    if (!("serviceWorker" in navigator && window.isSecureContext)) return;
    // Whether this page came from a worker, that is from a build kept
    // before. Only then can a worker that waits be a new build's: on a
    // first visit the page came from the network, and the first worker
    // takes the page over once it has kept its files (engines differ in
    // the order they report the two).
    const kept = !!navigator.serviceWorker.controller;
    // A new build's worker, once it has kept its files and waits.
    const watch = function (worker) {
      if (!worker || !kept) return;
      const ready = function () {
        if (worker.state === "installed") offerUpdate(worker);
      };
      ready();
      worker.addEventListener("statechange", ready);
    };
    navigator.serviceWorker.register("sw.js").then(function (registration) {
      // None where the browser was told to keep workers out.
      if (!registration) return;
      watch(registration.waiting);
      watch(registration.installing);
      registration.addEventListener("updatefound", function () {
        watch(registration.installing);
      });
    }, function (error) {
      console.warn("Zelvora works online only here: " + message(error));
    });
    let reloading = false;
    navigator.serviceWorker.addEventListener("controllerchange", function () {
      // Only a page that asked for the new version is reloaded into it.
      if (update.hidden || reloading) return;
      reloading = true;
      location.reload();
    });
  }

  // ------------------------------------------------------------ the start

  async function start() {
    if (typeof WebAssembly !== "object" ||
        typeof WebAssembly.instantiate !== "function") {
      fail("no-wasm");
      return;
    }
    if (!hasCanvas()) {
      fail("no-canvas");
      return;
    }
    const downloads = Promise.all([
      compile(program + ".wasm", function (share) {
        progress.value = share;
      }),
      loadScript(program + ".js"),
      loadFonts(),
    ]);
    let module;
    try {
      [module] = await downloads;
    } catch (error) {
      fail(error instanceof DownloadError ? "download" : "stopped", message(error));
      return;
    }
    setStatus("正在启动…", "Starting…");
    progress.removeAttribute("value");
    try {
      game = await createZelvora({
        screen: screen,
        ratio: function () { return deviceRatio() * scale; },
        instantiateWasm: function (imports, done) {
          WebAssembly.instantiate(module, imports).then(function (instance) {
            done(instance, module);
          }, function (error) {
            fail("stopped", message(error));
          });
          return {};
        },
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
        onAbort: function (text) { fail("stopped", String(text)); },
      });
    } catch (error) {
      fail("stopped", message(error));
      return;
    }
    if (body.dataset.state !== "loading") return;
    // The running program, for the browser's console (and the tests).
    window.zelvoraModule = game;
    setState("running");
    layout();
    keepForOffline();
  }

  start();
})();
