// The browser's side of the components (Elements.h): the page's elements
// that show the forms, menus and controls, the 2D canvases of the images,
// text measured and drawn, the keyboard, the clocks and deferred calls.
// Linked into the program with --js-library; the C++ side knows an element
// by its handle, a number (0 for none), and is called back through its
// exported zw_on_* functions.
//
// The page hands the module two things (createZelvora's config): `screen`,
// the element the windows go on, and `ratio()`, the device pixels a CSS
// pixel of it covers. Without them the windows go on the document's body at
// the window's own pixel ratio.
//
// Strings come from C++ as a pointer and a length in bytes of UTF-8, read
// here with TextDecoder; no eval, no inline style: the page runs under a
// strict Content-Security-Policy, and styles are set through the CSSOM.

var LibraryZelvora = {
  $ZW__postset: 'ZW.install();',
  $ZW: {
    nodes: [null],  // handle -> element; 0 is none
    spare: [],      // handles free for reuse
    decoder: null,
    measure: null,  // a 2D context for measuring and drawing text
    deferred: 0,
    menu: null,     // the open menu: { bar item, popup }
    install: function () {
      // What the page calls (Page.h).
      Module['zelvoraWindowSize'] = function () {
        var w = _zw_window_width();
        return w > 0 ? [w, _zw_window_height()] : null;
      };
      Module['zelvoraPageHidden'] = function () { return !!_zw_page_hidden(); };
      Module['zelvoraClockRunning'] = function () { return !!_zw_clock_running(); };
      Module['zelvoraFollowScreen'] = function () { _zw_follow_screen(); };
    },
    str: function (ptr, len) {
      if (!len) return '';
      ZW.decoder = ZW.decoder || new TextDecoder();
      return ZW.decoder.decode(HEAPU8.subarray(ptr, ptr + len));
    },
    add: function (node) {
      var h = ZW.spare.length ? ZW.spare.pop() : ZW.nodes.length;
      ZW.nodes[h] = node;
      node.zwHandle = h;
      return h;
    },
    el: function (tag, cls, parent) {
      var e = document.createElement(tag);
      if (cls) e.className = cls;
      if (parent) parent.appendChild(e);
      return e;
    },
    screen: function () {
      return Module['screen'] || document.body;
    },
    css: function (n) {
      return n + 'px';
    },
    // The colour $00BBGGRR as CSS.
    colour: function (c) {
      return 'rgb(' + (c & 255) + ',' + ((c >> 8) & 255) + ',' + ((c >> 16) & 255) + ')';
    },
    // ------------------------------------------------------------ menus
    closeMenu: function () {
      var m = ZW.menu;
      if (!m) return;
      ZW.menu = null;
      m.popup.hidden = true;
      m.item.classList.remove('open');
      m.item.setAttribute('aria-expanded', 'false');
      for (var c of m.popup.children) c.classList.remove('active');
    },
    openMenu: function (item) {
      ZW.closeMenu();
      var popup = item.zwPopup;
      var form = item.closest('.form');
      popup.hidden = false;
      // Below its bar item, inside the form, which clips nothing.
      var f = form.getBoundingClientRect();
      var r = item.getBoundingClientRect();
      var scale = f.width / form.offsetWidth || 1;
      popup.style.left = ZW.css(Math.round((r.left - f.left) / scale));
      popup.style.top = ZW.css(Math.round((r.bottom - f.top) / scale));
      item.classList.add('open');
      item.setAttribute('aria-expanded', 'true');
      ZW.menu = { item: item, popup: popup };
    },
    // A command of an open menu, or a bar item, chosen.
    choose: function (item) {
      if (item.zwPopup) {
        if (ZW.menu && ZW.menu.item === item) ZW.closeMenu();
        else ZW.openMenu(item);
        return;
      }
      if (item.getAttribute('role') !== 'menuitem') return;
      ZW.closeMenu();
      _zw_on_click(4, item.zwOwner);
    },
    // Keys while a menu is open: it takes them all.
    menuKey: function (e) {
      var m = ZW.menu;
      var items = Array.prototype.filter.call(m.popup.children, function (c) {
        return c.getAttribute('role') === 'menuitem';
      });
      var at = items.findIndex(function (c) { return c.classList.contains('active'); });
      if (e.key === 'Escape') {
        ZW.closeMenu();
      } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        if (at >= 0) items[at].classList.remove('active');
        var n = items.length;
        at = e.key === 'ArrowDown' ? (at + 1) % n : (at + n - 1) % n;
        if (n) items[at].classList.add('active');
      } else if ((e.key === 'Enter' || e.key === ' ') && at >= 0) {
        ZW.choose(items[at]);
      }
    },
    // ------------------------------------------------------------- keys
    // The virtual-key code (Keys.h) of a key event; 0 for a key without one.
    vk: function (e) {
      var k = e.key;
      if (k.length === 1) {
        var c = k.toUpperCase().charCodeAt(0);
        if (c >= 48 && c <= 57) return e.location === 3 ? 96 + c - 48 : c;
        if (c >= 65 && c <= 90) return c;
        if (k === ' ') return 32;
        return 0;
      }
      var f = /^F([0-9]{1,2})$/.exec(k);
      if (f && f[1] >= 1 && f[1] <= 24) return 111 + Number(f[1]);
      return ZW.named[k] || 0;
    },
    // The codes of the keys with names.
    named: {
      Backspace: 8, Tab: 9, Enter: 13, Shift: 16, Control: 17, Alt: 18, Pause: 19,
      Escape: 27, Esc: 27, Spacebar: 32, PageUp: 33, PageDown: 34, End: 35, Home: 36,
      ArrowLeft: 37, Left: 37, ArrowUp: 38, Up: 38, ArrowRight: 39, Right: 39,
      ArrowDown: 40, Down: 40, Insert: 45, Delete: 46, Del: 46,
    },
    keydown: function (e) {
      if (ZW.menu) {
        ZW.menuKey(e);
        e.preventDefault();
        return;
      }
      var vk = ZW.vk(e);
      if (!vk) return;
      var shift = (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0);
      var handled = _zw_on_key(vk, shift);
      // The browser keeps its own shortcuts (reload, zoom, a new tab...).
      if (handled && !e.ctrlKey && !e.metaKey && !e.altKey && !(vk >= 112 && vk <= 135))
        e.preventDefault();
    },
    // The title bar moves its form as the pointer drags it, in whole
    // pixels of the screen (which the page may show scaled).
    draggable: function (form, owner) {
      var title = form.zwTitle;
      var drag = null;
      title.addEventListener('pointerdown', function (e) {
        if (e.button !== 0 || e.target.closest('button')) return;
        var scale = form.getBoundingClientRect().width / form.offsetWidth || 1;
        drag = { id: e.pointerId, x: e.clientX, y: e.clientY, scale: scale };
        title.setPointerCapture(e.pointerId);
        e.preventDefault();
      });
      title.addEventListener('pointermove', function (e) {
        if (!drag || e.pointerId !== drag.id) return;
        var dx = Math.round((e.clientX - drag.x) / drag.scale);
        var dy = Math.round((e.clientY - drag.y) / drag.scale);
        if (!dx && !dy) return;
        drag.x += dx * drag.scale;
        drag.y += dy * drag.scale;
        _zw_on_move(owner, dx, dy);
      });
      var end = function (e) {
        if (drag && e.pointerId === drag.id) drag = null;
      };
      title.addEventListener('pointerup', end);
      title.addEventListener('pointercancel', end);
    },
    pointerdown: function (e) {
      var t = e.target;
      if (ZW.menu && !ZW.menu.popup.contains(t) && t !== ZW.menu.item) {
        ZW.closeMenu();
        // The press that closes a menu does nothing else, unless it opens
        // another one.
        if (!(t.zwPopup && t.parentNode.getAttribute('role') === 'menubar')) {
          e.preventDefault();
          e.stopPropagation();
          return;
        }
      }
      var form = t.closest && t.closest('.form');
      if (form && form.zwOwner) _zw_on_activate(form.zwOwner);
    },
  },

  zw_init__deps: ['$ZW'],
  zw_init: function () {
    window.addEventListener('keydown', ZW.keydown);
    window.addEventListener('pointerdown', ZW.pointerdown, true);
    // A menu opened by a press follows the pointer along the bar.
    window.addEventListener('pointerover', function (e) {
      var t = e.target;
      if (ZW.menu && t.zwPopup && ZW.menu.item !== t && t.parentNode === ZW.menu.item.parentNode)
        ZW.openMenu(t);
      if (ZW.menu && ZW.menu.popup.contains(t) && t.getAttribute('role') === 'menuitem') {
        for (var c of ZW.menu.popup.children) c.classList.toggle('active', c === t);
      }
    });
    window.addEventListener('blur', function () { ZW.closeMenu(); });
    // Space on a focused button clicks it when it is let go: the program
    // has clicked it on the press already.
    window.addEventListener('keyup', function (e) {
      if ((e.key === ' ' || e.key === 'Enter') && e.target.classList && e.target.classList.contains('button'))
        e.preventDefault();
    });
  },

  zw_screen_width__deps: ['$ZW'],
  zw_screen_width: function () { return ZW.screen().clientWidth; },
  zw_screen_height__deps: ['$ZW'],
  zw_screen_height: function () { return ZW.screen().clientHeight; },
  zw_ratio: function () {
    var r = Module['ratio'] ? Module['ratio']() : window.devicePixelRatio;
    return r > 0 ? r : 1;
  },

  // Kinds of element (Elements.h's TElementKind).
  zw_element__deps: ['$ZW'],
  zw_element: function (kind, parent, owner) {
    var p = parent ? ZW.nodes[parent] : null;
    var e;
    switch (kind) {
      case 1: {  // a form: frame, title bar, client area
        e = ZW.el('div', 'form', ZW.screen());
        e.hidden = true;
        e.zwTitle = ZW.el('div', 'titlebar', e);
        e.zwIcon = ZW.el('img', 'icon', e.zwTitle);
        e.zwIcon.alt = '';
        e.zwCaption = ZW.el('span', 'caption', e.zwTitle);
        var close = ZW.el('button', 'close', e.zwTitle);
        close.type = 'button';
        close.tabIndex = -1;
        close.setAttribute('aria-label', '关闭 Close');
        close.textContent = '\u00d7';
        close.addEventListener('click', function () { _zw_on_click(5, owner); });
        e.zwClose = close;
        e.zwClient = ZW.el('div', 'client', e);
        ZW.draggable(e, owner);
        break;
      }
      case 2: e = ZW.el('div', 'panel', p); break;
      case 3: {
        e = ZW.el('div', 'image', p);
        var canvas = ZW.el('canvas', '', e);
        canvas.width = 0;
        canvas.height = 0;
        // A context the browser took back (memory pressure, a reset GPU) and
        // gave back blank is drawn again from the program's picture.
        canvas.addEventListener('contextrestored', function () { _zw_on_restored(owner); });
        e.zwCanvas = canvas;
        break;
      }
      case 4: e = ZW.el('div', 'label', p); break;
      case 5:
        e = ZW.el('textarea', 'memo', p);
        e.wrap = 'off';
        e.spellcheck = false;
        e.addEventListener('focus', function () { _zw_on_focus(owner); });
        break;
      case 6:
        e = ZW.el('button', 'button', p);
        e.type = 'button';
        e.addEventListener('click', function () { _zw_on_click(6, owner); });
        e.addEventListener('focus', function () { _zw_on_focus(owner); });
        break;
      case 7:
        e = ZW.el('a', 'link', p);
        e.setAttribute('role', 'link');
        e.addEventListener('click', function (ev) {
          ev.preventDefault();
          if (ev.button === 0) _zw_on_click(7, owner);
        });
        break;
      case 8: e = ZW.el('div', 'statusbar', p); break;
      case 9:  // a menu bar, on its form above the client area
        e = ZW.el('div', 'menubar');
        e.setAttribute('role', 'menubar');
        p.insertBefore(e, p.zwClient);
        p.zwMenu = e;
        break;
      case 10:  // a menu item, shown once added to a menu
        e = ZW.el('div', '');
        e.setAttribute('role', 'menuitem');
        e.addEventListener('click', function () { ZW.choose(e); });
        break;
    }
    e.zwOwner = owner;
    return ZW.add(e);
  },

  zw_client__deps: ['$ZW'],
  zw_client: function (h) {
    var e = ZW.nodes[h];
    if (!e.zwClient.zwHandle) ZW.add(e.zwClient);
    return e.zwClient.zwHandle;
  },

  zw_remove__deps: ['$ZW'],
  zw_remove: function (h) {
    var e = ZW.nodes[h];
    if (!e) return;
    if (ZW.menu && (ZW.menu.item === e || e.contains(ZW.menu.item))) ZW.closeMenu();
    if (e.zwPopup) e.zwPopup.remove();
    e.remove();
    if (e.zwClient && e.zwClient.zwHandle) {
      ZW.nodes[e.zwClient.zwHandle] = null;
      ZW.spare.push(e.zwClient.zwHandle);
    }
    ZW.nodes[h] = null;
    ZW.spare.push(h);
  },

  zw_name__deps: ['$ZW'],
  zw_name: function (h, ptr, len) {
    ZW.nodes[h].dataset.name = ZW.str(ptr, len);
  },

  zw_text__deps: ['$ZW'],
  zw_text: function (h, ptr, len) {
    var e = ZW.nodes[h];
    var text = ZW.str(ptr, len);
    if (e.tagName === 'TEXTAREA') e.value = text;
    else if (e.classList.contains('form')) {
      e.zwCaption.textContent = text;
      e.setAttribute('aria-label', text);
    } else e.textContent = text;
  },

  // The text of a memo, as UTF-8 into buf (at most cap bytes); its length.
  zw_value__deps: ['$ZW'],
  zw_value: function (h, buf, cap) {
    var bytes = new TextEncoder().encode(ZW.nodes[h].value);
    if (bytes.length <= cap) HEAPU8.set(bytes, buf);
    return bytes.length;
  },

  zw_place__deps: ['$ZW'],
  zw_place: function (h, left, top, width, height) {
    var s = ZW.nodes[h].style;
    s.left = ZW.css(left);
    s.top = ZW.css(top);
    s.width = ZW.css(Math.max(width, 0));
    s.height = ZW.css(Math.max(height, 0));
  },

  // A form's frame: its outer box on the screen, and within it the border,
  // the title bar and the menu bar (0 for none) above the client area.
  zw_frame__deps: ['$ZW'],
  zw_frame: function (h, left, top, width, height, border, title, menu) {
    var e = ZW.nodes[h];
    var s = e.style;
    s.left = ZW.css(left);
    s.top = ZW.css(top);
    s.width = ZW.css(width - 2 * border);
    s.height = ZW.css(height - 2 * border);
    s.borderWidth = ZW.css(border);
    e.zwTitle.style.height = ZW.css(title);
    if (e.zwMenu) {
      e.zwMenu.hidden = !menu;
      e.zwMenu.style.top = ZW.css(title);
      e.zwMenu.style.height = ZW.css(menu);
    }
    e.zwClient.style.top = ZW.css(title + menu);
    e.zwClient.style.height = ZW.css(height - 2 * border - title - menu);
  },

  zw_show__deps: ['$ZW'],
  zw_show: function (h, visible) {
    var e = ZW.nodes[h];
    e.hidden = !visible;
    if (!visible && ZW.menu && e.contains(ZW.menu.item)) ZW.closeMenu();
  },

  // Flags of an element's look and role (Elements.h's TElementFlag).
  zw_flag__deps: ['$ZW'],
  zw_flag: function (h, flag, on) {
    var e = ZW.nodes[h];
    switch (flag) {
      case 1: e.classList.toggle('lowered', !!on); break;
      case 2:  // a form with an owner: a dialog, modal while shown so
        e.setAttribute('role', on ? 'dialog' : 'application');
        if (on) e.setAttribute('aria-modal', 'true');
        else e.removeAttribute('aria-modal');
        break;
      case 3: e.readOnly = !!on; break;
      case 4: e.classList.toggle('focused', !!on); break;
      case 5: e.classList.toggle('grip', !!on); break;
      case 6: e.zwClose.hidden = !on; break;
      case 7: e.classList.toggle('right', !!on); break;
      case 8: e.classList.toggle('active', !!on); break;
    }
  },

  zw_font__deps: ['$ZW'],
  zw_font: function (h, ptr, len, underline) {
    var e = ZW.nodes[h];
    e.style.font = ZW.str(ptr, len);
    e.style.textDecoration = underline ? 'underline' : '';
  },

  // A colour of text, $00BBGGRR; -1 for the one it inherits.
  zw_colour__deps: ['$ZW'],
  zw_colour: function (h, c) {
    ZW.nodes[h].style.color = c < 0 ? '' : ZW.colour(c);
  },

  zw_tab_index__deps: ['$ZW'],
  zw_tab_index: function (h, i) {
    ZW.nodes[h].tabIndex = i;
  },

  zw_focus__deps: ['$ZW'],
  zw_focus: function (h) {
    var e = ZW.nodes[h];
    if (e && document.activeElement !== e) e.focus({ preventScroll: true });
  },

  // The form's icon: a PNG's bytes, shown as a data address (the policy
  // allows images from data: and the page's own origin alone).
  zw_icon__deps: ['$ZW'],
  zw_icon: function (h, ptr, len) {
    var bytes = HEAPU8.subarray(ptr, ptr + len);
    var text = '';
    for (var i = 0; i < bytes.length; i += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    ZW.nodes[h].zwIcon.src = 'data:image/png;base64,' + btoa(text);
  },

  // Brings a form to the front, above every other one; with a shade below
  // it when it is modal, which keeps the pointer from every form under it.
  zw_raise__deps: ['$ZW'],
  zw_raise: function (h, modal) {
    var e = ZW.nodes[h];
    var screen = ZW.screen();
    if (modal) {
      var shade = e.zwShade || (e.zwShade = ZW.el('div', 'shade'));
      screen.appendChild(shade);
    } else if (e.zwShade) {
      e.zwShade.remove();
    }
    screen.appendChild(e);
  },

  zw_unshade__deps: ['$ZW'],
  zw_unshade: function (h) {
    var e = ZW.nodes[h];
    if (e && e.zwShade) e.zwShade.remove();
  },

  // A menu item added to a menu bar (bar) or to an item's submenu.
  zw_menu_add__deps: ['$ZW'],
  zw_menu_add: function (parent, h, bar) {
    var p = ZW.nodes[parent];
    var e = ZW.nodes[h];
    if (bar) {
      p.appendChild(e);
      return;
    }
    if (!p.zwPopup) {
      var popup = ZW.el('div', 'menu');
      popup.setAttribute('role', 'menu');
      popup.hidden = true;
      if (p.dataset.name) popup.dataset.name = p.dataset.name;
      p.zwPopup = popup;
      p.setAttribute('aria-haspopup', 'menu');
      p.setAttribute('aria-expanded', 'false');
      var form = p.closest('.form');
      if (form) form.appendChild(popup);
    }
    p.zwPopup.appendChild(e);
  },

  // A bar item's submenu goes with its form: placed once the bar item is.
  zw_menu_attach__deps: ['$ZW'],
  zw_menu_attach: function (h) {
    var e = ZW.nodes[h];
    var form = e.closest('.form');
    if (e.zwPopup && form && e.zwPopup.parentNode !== form) form.appendChild(e.zwPopup);
  },

  zw_menu_caption__deps: ['$ZW'],
  zw_menu_caption: function (h, ptr, len, line) {
    var e = ZW.nodes[h];
    e.setAttribute('role', line ? 'separator' : 'menuitem');
    e.textContent = line ? '' : ZW.str(ptr, len);
  },

  // --------------------------------------------------------------- images

  // Shows the rectangle (x, y, w, h) of a picture (w0 x h0 device pixels of
  // 0xAARRGGBB at bits) on an image's canvas, cssW x cssH CSS pixels large.
  // Opaque unless transparent. A canvas of a new size starts blank: the
  // caller then shows all of it.
  zw_paint__deps: ['$ZW'],
  zw_paint: function (h, bits, w0, h0, cssW, cssH, x, y, w, hh, transparent) {
    var canvas = ZW.nodes[h].zwCanvas;
    if (canvas.width !== w0 || canvas.height !== h0) {
      canvas.width = w0;
      canvas.height = h0;
    }
    if (canvas.zwCssW !== cssW || canvas.zwCssH !== cssH) {
      canvas.zwCssW = cssW;
      canvas.zwCssH = cssH;
      canvas.style.width = ZW.css(cssW);
      canvas.style.height = ZW.css(cssH);
    }
    if (w <= 0 || hh <= 0) return;
    var ctx = canvas.zwContext || (canvas.zwContext = canvas.getContext('2d', { willReadFrequently: true }));
    if (!ctx) return;
    // The last rectangle's pixels are reused for one of the same size (a
    // piece moved is the same rectangle each time).
    var part = canvas.zwPart;
    if (!part || part.width !== w || part.height !== hh) part = canvas.zwPart = ctx.createImageData(w, hh);
    var out = new Uint32Array(part.data.buffer);
    var src = HEAPU32;
    var alpha = transparent ? 0 : 0xff000000;
    for (var row = 0; row < hh; row++) {
      var from = (bits >> 2) + (y + row) * w0 + x;
      var to = row * w;
      for (var col = 0; col < w; col++) {
        var v = src[from + col];
        // 0xAARRGGBB to the bytes R, G, B, A of a little-endian word.
        out[to + col] = ((v & 0xff00ff00) | ((v >> 16) & 0xff) | ((v & 0xff) << 16) | alpha) >>> 0;
      }
    }
    ctx.putImageData(part, x, y);
  },

  // ----------------------------------------------------------------- text

  // Text in the CSS font measured: its advance, the font's ascent and
  // descent, in whole pixels, into out[0..2].
  zw_measure__deps: ['$ZW'],
  zw_measure: function (fptr, flen, tptr, tlen, out) {
    var ctx = ZW.measure || (ZW.measure = document.createElement('canvas').getContext('2d'));
    ctx.font = ZW.str(fptr, flen);
    var m = ctx.measureText(ZW.str(tptr, tlen));
    var px = parseFloat(/([0-9.]+)px/.exec(ctx.font)[1]) || 12;
    var ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : px * 0.9;
    var descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : px * 0.25;
    HEAP32[out >> 2] = Math.round(m.width);
    HEAP32[(out >> 2) + 1] = Math.round(ascent);
    HEAP32[(out >> 2) + 2] = Math.round(descent);
  },

  // Text in the CSS font drawn crisp into a w x h box of 0xAARRGGBB at out,
  // its baseline at y: each pixel the glyphs cover a third of or more is
  // ink, every other one paper. (Half would lose the thin strokes of a
  // small face where an engine smooths them lightly: WebKit's 12-pixel
  // Chinese lost whole strokes.)
  zw_raster__deps: ['$ZW'],
  zw_raster: function (fptr, flen, tptr, tlen, w, h, y, underline, ink, paper, out) {
    var c = ZW.raster || (ZW.raster = document.createElement('canvas'));
    if (c.width < w) c.width = w;
    if (c.height < h) c.height = h;
    var ctx = c.zwContext || (c.zwContext = c.getContext('2d', { willReadFrequently: true }));
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, w, h);
    ctx.fillStyle = '#000000';
    ctx.font = ZW.str(fptr, flen);
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(ZW.str(tptr, tlen), 0, y);
    if (underline) {
      var px = parseFloat(/([0-9.]+)px/.exec(ctx.font)[1]) || 12;
      var thick = Math.max(1, Math.round(px / 14));
      ctx.fillRect(0, Math.min(h - thick, y + thick), w, thick);
    }
    var d = ctx.getImageData(0, 0, w, h).data;
    var dst = out >> 2;
    for (var i = 0, n = w * h; i < n; i++) {
      var grey = d[4 * i] + d[4 * i + 1] + d[4 * i + 2];
      HEAPU32[dst + i] = grey <= 510 ? ink : paper;
    }
  },

  // ------------------------------------------------- clocks, calls, links

  zw_now: function () {
    return performance.now();
  },

  zw_interval: function (id, ms) {
    return setInterval(function () { _zw_on_interval(id); }, ms);
  },

  zw_clear_interval: function (id) {
    clearInterval(id);
  },

  zw_defer: function (id, ms) {
    setTimeout(function () { _zw_on_deferred(id); }, ms);
  },

  // Opens an address in a new tab that cannot reach back into the game's
  // (or, for mailto, in the mail program); false for an address that is
  // none of http, https and mailto.
  zw_open__deps: ['$ZW'],
  zw_open: function (ptr, len) {
    var url;
    try {
      url = new URL(ZW.str(ptr, len));
    } catch (e) {
      return 0;
    }
    if (['http:', 'https:', 'mailto:'].indexOf(url.protocol) < 0) return 0;
    var a = document.createElement('a');
    a.href = url.href;
    a.target = '_blank';
    a.rel = 'noopener noreferrer';
    a.click();
    return 1;
  },

  // What the program says to the page: its end, and an error it survived.
  zw_ended: function () {
    if (typeof window.zelvoraEnded === 'function') window.zelvoraEnded();
  },

  zw_error__deps: ['$ZW'],
  zw_error: function (ptr, len) {
    var text = ZW.str(ptr, len);
    if (typeof window.zelvoraError === 'function') window.zelvoraError(text);
    else console.error(text);
  },
};

mergeInto(LibraryManager.library, LibraryZelvora);
