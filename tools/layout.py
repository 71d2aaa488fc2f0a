#!/usr/bin/env python3
"""Makes a window's layout, a Qt Designer file (.ui), into a C++ header that
builds the window from the program's own components (platform/Controls.h,
Form.h, Menus.h, Image.h, URLLabel.h), as uic does for Qt's widgets.

Usage: tools/layout.py IN.ui OUT.h

OUT.h holds namespace Layout { class <the file's <class>> }: one member per
component, in the file's order, and setupUi(TForm*). That sets the form's
properties, then makes each component in the file's order, owned by the
control it is placed on (a menu bar, its menus and the actions by the form),
then gives each menu its items, then the menu bar its entries (an item that
gets items becomes a submenu, so it must have them before it is shown), and
last sets the tab order.

It understands what the program's two layouts use, and nothing more:

- The form, a TForm: geometry (its size alone, as the client size), font,
  windowTitle, and the dynamic properties BorderStyle, BorderIcons,
  Position, ClientWidth, ClientHeight. On it: actions, a menu bar, a status
  bar, and one more widget, its client area: a plain QWidget, whose widgets
  go on the form itself, or a QFrame or TImage that fills it.
- QFrame (a TPanel): a sunken one-pixel panel, holding nothing or a
  QVBoxLayout without spacing or margins around one QFrame or TImage, which
  fills it.
- TImage; QLabel (a TLabel, or a transparent TImage when it shows a picture
  of the resources, :/icons/NAME.png); TRzURLLabel; QPushButton (TButton);
  QPlainTextEdit (TMemo), whose properties that every TMemo has may only say
  so. Labels, buttons and memos are placed by their geometry.
- QMenuBar (TMainMenu), its QMenus (TMenuItem with items), actions
  (TMenuItem: a text, or a separator).
- <tabstops>; <customwidgets> declaring our own classes as the layouts do;
  <resources>; an empty <connections>.

Anything else stops it: it prints FILE:LINE: error: and what it did not
understand (the class, property, value or element, with the widget's name),
and exits 1. OUT.h is written whole, and only then.
"""

import os
import re
import sys
import tempfile
import textwrap
import unicodedata
from xml.parsers import expat


class Fault(Exception):
    def __init__(self, node_or_line, message):
        super().__init__(message)
        self.line = getattr(node_or_line, "line", node_or_line)


# ---------------------------------------------------------------------------
# The file as a tree of elements, each with the line of its start tag.


class Node:
    def __init__(self, tag, attrs, line, parent):
        self.tag = tag
        self.attrs = attrs
        self.line = line
        self.parent = parent
        self.children = []
        self.text = ""


def parse(data):
    parser = expat.ParserCreate()
    parser.buffer_text = True
    top = Node("", {}, 1, None)
    stack = [top]

    def start(tag, attrs):
        node = Node(tag, attrs, parser.CurrentLineNumber, stack[-1])
        stack[-1].children.append(node)
        stack.append(node)

    def end(tag):
        stack.pop()

    def text(data):
        stack[-1].text += data

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = text
    try:
        parser.Parse(data, True)
    except expat.ExpatError as e:
        raise Fault(e.lineno, "malformed XML: " + expat.ErrorString(e.code))
    return top.children[0]


def check_attrs(node, allowed, where):
    for name in node.attrs:
        if name not in allowed:
            raise Fault(
                node,
                f"attribute '{name}' of <{node.tag}> in {where} "
                "is not understood",
            )


def children(node, allowed, where):
    """node's elements, in order, each of a tag in allowed."""
    if node.text.strip():
        raise Fault(node, f"text in <{node.tag}> of {where} is not understood")
    for child in node.children:
        if child.tag not in allowed:
            raise Fault(child, f"unknown element <{child.tag}> in {where}")
    return node.children


def leaf(node, where, attrs=()):
    """The text of an element that holds no elements."""
    check_attrs(node, attrs, where)
    if node.children:
        raise Fault(
            node.children[0],
            f"unknown element <{node.children[0].tag}> in <{node.tag}> "
            f"of {where}",
        )
    return node.text


def parts(node, names, required, where):
    """The elements of a compound value (<rect>, <font>…) by tag, each
    once."""
    check_attrs(node, (), where)
    found = {}
    for child in children(node, names, f"<{node.tag}> of {where}"):
        if child.tag in found:
            raise Fault(
                child, f"<{child.tag}> twice in <{node.tag}> of {where}"
            )
        found[child.tag] = child
    for name in required:
        if name not in found:
            raise Fault(node, f"<{node.tag}> of {where} has no <{name}>")
    return found


IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
INTEGER = re.compile(r"-?[0-9]+")


# ---------------------------------------------------------------------------
# C++ text.


def literal(text):
    """text as a C++ string literal: UTF-8 kept, what cannot be seen
    escaped."""
    out = []
    for i, ch in enumerate(text):
        code = ord(ch)
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "?" and text[i - 1 : i] == "?":
            out.append("\\?")  # no trigraph, nor a compiler's warning of one
        elif ch in "\n\t\r":
            out.append({"\n": "\\n", "\t": "\\t", "\r": "\\r"}[ch])
        elif code < 0x20 or code == 0x7F:
            # Three digits, so that a digit after it stays a character.
            out.append("\\%03o" % code)
        elif unicodedata.category(ch) in ("Cc", "Cf", "Co", "Cn", "Zl", "Zp"):
            out.append("\\U%08X" % code if code > 0xFFFF else "\\u%04X" % code)
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def literal_lines(text):
    """text as one literal per line, each ending in its \\n."""
    lines = text.split("\n")
    pieces = [line + "\n" for line in lines[:-1]]
    if lines[-1] or not pieces:
        pieces.append(lines[-1])
    return [literal(piece) for piece in pieces]


# ---------------------------------------------------------------------------
# What each class may say.

# The custom widgets a layout may declare: what each extends, its header,
# and whether it holds other widgets.
CUSTOM = {
    "TForm": ("QMainWindow", "platform/Form.h", "1"),
    "TImage": ("QWidget", "platform/Image.h", None),
    "TRzURLLabel": ("QLabel", "platform/URLLabel.h", None),
}

FORM_PROPERTIES = (
    "geometry",
    "font",
    "windowTitle",
    "BorderStyle",
    "BorderIcons",
    "Position",
    "ClientWidth",
    "ClientHeight",
)
BORDER_STYLES = ("bsSizeable", "bsSingle")
BORDER_ICONS = ("biSystemMenu", "biMinimize", "biMaximize")
POSITIONS = ("poDesigned", "poScreenCenter")

# Properties understood with one value only: what a TPanel is with
# bvLowered, what a TMemo always is, a layout that adds nothing around its
# item.
PANEL_FRAME = {
    "frameShape": ("enum", "QFrame::Panel"),
    "frameShadow": ("enum", "QFrame::Sunken"),
    "lineWidth": ("number", "1"),
}
MEMO_FIXED = {
    "focusPolicy": ("enum", "Qt::StrongFocus"),
    "frameShape": ("enum", "QFrame::Box"),
    "frameShadow": ("enum", "QFrame::Plain"),
    "lineWidth": ("number", "1"),
    "verticalScrollBarPolicy": ("enum", "Qt::ScrollBarAlwaysOff"),
    "horizontalScrollBarPolicy": ("enum", "Qt::ScrollBarAlwaysOff"),
    "tabChangesFocus": ("bool", "true"),
    "undoRedoEnabled": ("bool", "false"),
    "lineWrapMode": ("enum", "QPlainTextEdit::NoWrap"),
    "textInteractionFlags": (
        "set",
        "Qt::TextSelectableByKeyboard|Qt::TextSelectableByMouse",
    ),
}
LAYOUT_FIXED = {
    name: ("number", "0")
    for name in (
        "spacing",
        "leftMargin",
        "topMargin",
        "rightMargin",
        "bottomMargin",
    )
}

ALIGNMENTS = {
    frozenset(("Qt::AlignLeft", "Qt::AlignTop")): "taLeftJustify",
    frozenset(("Qt::AlignRight", "Qt::AlignTop")): "taRightJustify",
}

# Controls that fill their parent (the client area, a layout's one item),
# and those placed by their geometry.
FILLING = {"QFrame", "TImage"}
PLACED = {"QLabel", "TRzURLLabel", "QPushButton", "QPlainTextEdit"}
# Classes understood in one place only.
ONLY = {
    "TForm": "as the layout's top widget",
    "QWidget": "as the form's client area",
    "QMenuBar": "on the form",
    "QStatusBar": "on the form",
    "QMenu": "in a QMenuBar",
}


class Property:
    """A <property> of a widget, read as the kind of value it must hold."""

    def __init__(self, node, owner):
        self.node = node
        self.name = node.attrs.get("name", "")
        self.owner = owner  # how faults name the widget: "QLabel 'Label5'"

    def fault(self, node, value, why=""):
        return Fault(
            node,
            f"value '{value}' of {self.name} on {self.owner} is not understood"
            + why,
        )

    def value(self, tag):
        """The property's one value element, a <tag>."""
        if self.node.text.strip():
            raise Fault(
                self.node,
                f"text in property '{self.name}' of {self.owner} is not "
                "understood",
            )
        values = self.node.children
        if len(values) != 1 or values[0].tag != tag:
            got = ", ".join(f"<{v.tag}>" for v in values) or "nothing"
            raise Fault(
                values[0] if values else self.node,
                f"property '{self.name}' of {self.owner} takes a <{tag}>, "
                f"not {got}",
            )
        return values[0]


    def integer(self, node, low=None, high=None):
        text = leaf(node, self.owner).strip()
        if not INTEGER.fullmatch(text):
            raise self.fault(node, text)
        n = int(text)
        if (low is not None and n < low) or (high is not None and n > high):
            raise self.fault(node, text)
        return n

    def number(self, low=None):
        return self.integer(self.value("number"), low)

    def string(self):
        return leaf(self.value("string"), self.owner, ("notr",))

    def word(self, tag):
        v = self.value(tag)
        return v, leaf(v, self.owner, ("notr",) if tag == "string" else ())

    def boolean(self, only=None):
        v, text = self.word("bool")
        text = text.strip()
        if text not in ("true", "false") or only not in (None, text):
            raise self.fault(v, text)
        return text == "true"

    def fixed(self, kind, want):
        v, text = self.word(kind)
        text = text.strip()
        if kind == "set":
            same = {s.strip() for s in text.split("|")} == set(want.split("|"))
        else:
            same = text == want
        if not same:
            raise self.fault(v, text)

    def choice(self, names):
        """A string naming one of names."""
        v, text = self.word("string")
        if text.strip() not in names:
            raise self.fault(v, text.strip())
        return text.strip()

    def rect(self):
        names = ("x", "y", "width", "height")
        p = parts(self.value("rect"), names, names, self.owner)
        return (
            self.integer(p["x"]),
            self.integer(p["y"]),
            self.integer(p["width"], 0),
            self.integer(p["height"], 0),
        )

    def size(self):
        v = self.value("size")
        p = parts(v, ("width", "height"), ("width", "height"), self.owner)
        return v, self.integer(p["width"], 0), self.integer(p["height"], 0)

    def font(self):
        """The font as a TFont: the layout's, in the window's text colour."""
        p = parts(
            self.value("font"),
            ("family", "pointsize", "bold", "underline"),
            ("family", "pointsize"),
            self.owner,
        )
        family = leaf(p["family"], self.owner).strip()
        if not family:
            raise self.fault(p["family"], family)
        size = self.integer(p["pointsize"], 1)
        style = []
        for tag, flag in (("bold", "fsBold"), ("underline", "fsUnderline")):
            if tag in p:
                text = leaf(p[tag], self.owner).strip()
                if text not in ("true", "false"):
                    raise self.fault(p[tag], text)
                if text == "true":
                    style.append(flag)
        style = " | ".join(style) or "0"
        return f"TFont{{{literal(family)}, {size}, clWindowText, {style}}}"

    def color(self):
        names = ("red", "green", "blue")
        p = parts(self.value("color"), names, names, self.owner)
        r, g, b = (self.integer(p[c], 0, 255) for c in names)
        return f"RGBColor({r}, {g}, {b})"


# ---------------------------------------------------------------------------
# The layout made into code.


class Maker:
    def __init__(self, root):
        self.root = root
        self.class_name = ""
        self.form = ""  # the form's name, setupUi's parameter
        self.form_node = None
        self.members = []  # (type, name), in the file's order
        self.code = []  # the form's properties, then each component's
        self.item_adds = []  # the menus' items
        self.bar_adds = []  # the menu bar's entries
        self.tab_order = []
        self.includes = {"platform/Controls.h", "platform/Form.h"}
        self.names = {}  # every widget, layout and action by name
        self.controls = set()  # the components that are controls
        self.added = set()  # the menu items already in a menu
        self.resources = set()  # the resource files included

    # ---- the file

    def make(self):
        root = self.root
        if root.tag != "ui":
            raise Fault(
                root, f"unknown element <{root.tag}>: a layout is a <ui>"
            )
        check_attrs(root, ("version",), "<ui>")
        if root.attrs.get("version") != "4.0":
            raise Fault(
                root,
                f"value '{root.attrs.get('version', '')}' of version on <ui> "
                "is not understood",
            )
        top = {}
        for child in children(
            root,
            (
                "class",
                "widget",
                "customwidgets",
                "tabstops",
                "resources",
                "connections",
            ),
            "<ui>",
        ):
            if child.tag in top:
                raise Fault(child, f"a second <{child.tag}> in <ui>")
            top[child.tag] = child
        for tag in ("class", "widget"):
            if tag not in top:
                raise Fault(root, f"<ui> has no <{tag}>")
        self.collect_names(top["widget"])

        self.class_name = leaf(top["class"], "<ui>").strip()
        if not IDENTIFIER.fullmatch(self.class_name):
            raise Fault(
                top["class"],
                f"class name '{self.class_name}' is not understood",
            )
        if "customwidgets" in top:
            self.customwidgets(top["customwidgets"])
        if "resources" in top:
            self.resources_of(top["resources"])
        if "connections" in top:
            self.connections(top["connections"])
        self.top_form(top["widget"])
        if "tabstops" in top:
            self.tabstops(top["tabstops"])

    def collect_names(self, node):
        if node.tag in ("widget", "layout", "action"):
            name = node.attrs.get("name", "")
            if not IDENTIFIER.fullmatch(name):
                raise Fault(
                    node, f"name '{name}' of <{node.tag}> is not understood"
                )
            if name in self.names:
                raise Fault(
                    node,
                    f"name '{name}' is given twice (first at line "
                    f"{self.names[name].line})",
                )
            self.names[name] = node
        for child in node.children:
            self.collect_names(child)

    def customwidgets(self, node):
        seen = set()
        where = "<customwidget>"
        for widget in children(node, ("customwidget",), "<customwidgets>"):
            p = parts(
                widget,
                ("class", "extends", "header", "container"),
                ("class", "extends", "header"),
                where,
            )
            cls = leaf(p["class"], where).strip()
            if cls not in CUSTOM:
                raise Fault(p["class"], f"unknown custom widget class '{cls}'")
            if cls in seen:
                raise Fault(
                    p["class"], f"custom widget '{cls}' is declared twice"
                )
            seen.add(cls)
            tags = ("extends", "header", "container")
            for tag, want in zip(tags, CUSTOM[cls]):
                got = leaf(p[tag], where).strip() if tag in p else None
                if got != want:
                    raise Fault(
                        p.get(tag, widget),
                        f"value '{got or ''}' of <{tag}> of custom widget "
                        f"'{cls}' is not understood",
                    )

    def resources_of(self, node):
        for include in children(node, ("include",), "<resources>"):
            leaf(include, "<resources>", ("location",))
            if not include.attrs.get("location"):
                raise Fault(include, "<include> in <resources> has no location")
            self.resources.add(include.attrs["location"])

    def connections(self, node):
        for child in children(node, ("connection",), "<connections>"):
            raise Fault(
                child,
                "<connection> is not understood: <connections> must be empty "
                "(the window's code connects its handlers)",
            )

    def tabstops(self, node):
        for stop in children(node, ("tabstop",), "<tabstops>"):
            name = leaf(stop, "<tabstops>").strip()
            if name not in self.controls:
                raise Fault(stop, f"tabstop '{name}' names no control")
            if name in self.tab_order:
                raise Fault(stop, f"tabstop '{name}' is given twice")
            self.tab_order.append(name)

    # ---- emitting

    def component(self, type_, name, parent):
        self.members.append((type_, name))
        self.code += ["", f"{name} = new {type_}({parent});"]
        self.call(name, "SetName", literal(name))

    def call(self, name, method, *args):
        self.code.append(f"{name}->{method}({', '.join(args)});")

    def call_text(self, name, method, text):
        pieces = literal_lines(text)
        if len(pieces) == 1:
            self.call(name, method, pieces[0])
        else:
            self.code.append(f"{name}->{method}(")
            self.code += ["    " + piece for piece in pieces]
            self.code[-1] += ");"

    # ---- widgets

    def widget_of(self, node):
        """A <widget>'s class and name, and how faults name it."""
        name = node.attrs["name"]  # collect_names() saw that it has one
        check_attrs(node, ("class", "name"), f"widget '{name}'")
        cls = node.attrs.get("class", "")
        return cls, name, f"{cls} '{name}'"

    def properties(self, nodes, owner, known):
        """The <property> elements among nodes by name, each of known."""
        found = {}
        for node in nodes:
            if node.tag != "property":
                continue
            check_attrs(node, ("name", "stdset"), owner)
            prop = Property(node, owner)
            if prop.name not in known:
                raise Fault(
                    node, f"property '{prop.name}' of {owner} is not understood"
                )
            if prop.name in found:
                raise Fault(
                    node, f"property '{prop.name}' of {owner} is given twice"
                )
            found[prop.name] = prop
        return found

    def top_form(self, node):
        cls, name, owner = self.widget_of(node)
        if cls != "TForm":
            raise Fault(
                node, f"unknown class '{cls}' for the form (widget '{name}')"
            )
        self.form, self.form_node = name, node
        kids = children(node, ("property", "widget", "action"), owner)
        props = self.properties(kids, owner, FORM_PROPERTIES)
        self.code.append(
            f"if ({name}->Name().empty()) {name}->SetName({literal(name)});"
        )
        if "geometry" in props:
            # Designer's size of the window; its place is Position's.
            _, _, width, height = props["geometry"].rect()
            self.call(name, "SetClientWidth", str(width))
            self.call(name, "SetClientHeight", str(height))
        if "font" in props:
            self.call(name, "SetFont", props["font"].font())
        if "windowTitle" in props:
            self.call_text(name, "SetCaption", props["windowTitle"].string())
        if "BorderStyle" in props:
            style = props["BorderStyle"].choice(BORDER_STYLES)
            self.call(name, "SetBorderStyle", f"TForm::{style}")
        if "BorderIcons" in props:
            prop = props["BorderIcons"]
            v, text = prop.word("string")
            icons = [icon.strip() for icon in text.split("|")]
            if len(set(icons)) != len(icons) or not set(icons) <= set(
                BORDER_ICONS
            ):
                raise prop.fault(v, text.strip())
            flags = " | ".join(f"TForm::{icon}" for icon in icons)
            self.call(name, "SetBorderIcons", flags)
        if "Position" in props:
            position = props["Position"].choice(POSITIONS)
            self.call(name, "SetPosition", f"TForm::{position}")
        for size in ("ClientWidth", "ClientHeight"):
            if size in props:
                self.call(name, f"Set{size}", str(props[size].number(0)))

        client = bar = status = None
        for child in kids:
            if child.tag == "action":
                self.action(child)
            elif child.tag == "widget":
                cls, child_name, child_owner = self.widget_of(child)
                if cls in ("QMenuBar", "QStatusBar"):
                    if (bar if cls == "QMenuBar" else status) is not None:
                        raise Fault(
                            child, f"a second {cls}, '{child_name}', on {owner}"
                        )
                    if cls == "QMenuBar":
                        bar = child_name
                        self.menu_bar(child)
                    else:
                        status = child_name
                        self.status_bar(child)
                elif client is not None:
                    raise Fault(
                        child,
                        f"widget '{child_name}' beside the client area "
                        f"'{client}' is not understood",
                    )
                else:
                    # The first other widget: uic's central widget.
                    client = child_name
                    if cls == "QWidget":
                        self.client_area(child)
                    else:
                        self.control(child, name, "client")

    def client_area(self, node):
        """A plain QWidget: the form's own client area, no component."""
        _, _, owner = self.widget_of(node)
        kids = children(node, ("property", "widget"), owner)
        self.properties(kids, owner, ())
        for child in kids:
            self.control(child, self.form, "placed")

    def control(self, node, parent, place):
        """A control on parent: filling it ("client", "item") or "placed"
        by its geometry."""
        cls, name, owner = self.widget_of(node)
        if cls in ONLY:
            raise Fault(node, f"{owner} is understood only {ONLY[cls]}")
        if cls not in FILLING and cls not in PLACED:
            raise Fault(node, f"unknown class '{cls}' (widget '{name}')")
        if place == "placed" and cls in FILLING:
            raise Fault(
                node,
                f"{owner} is understood only as the form's client area or as "
                "the one widget of a layout",
            )
        if place != "placed" and cls in PLACED:
            where = "client area" if place == "client" else "layout"
            raise Fault(
                node,
                f"{owner} is understood only placed by its geometry, not "
                f"filling a {where}",
            )
        self.controls.add(name)
        getattr(self, "make_" + cls)(node, name, owner, parent)

    def bounds(self, props, name, owner, node):
        if "geometry" not in props:
            raise Fault(node, f"{owner} has no geometry")
        self.call(name, "SetBounds", *map(str, props["geometry"].rect()))

    def make_QFrame(self, node, name, owner, parent):
        kids = children(node, ("property", "layout"), owner)
        props = self.properties(kids, owner, PANEL_FRAME)
        if len(props) != len(PANEL_FRAME):
            raise Fault(
                node,
                f"{owner} needs frameShape QFrame::Panel, frameShadow "
                "QFrame::Sunken and lineWidth 1",
            )
        for prop_name, (kind, want) in PANEL_FRAME.items():
            props[prop_name].fixed(kind, want)
        self.component("TPanel", name, parent)
        self.call(name, "SetAlign", "alClient")
        self.call(name, "SetBevelOuter", "bvLowered")
        layouts = [k for k in kids if k.tag == "layout"]
        if len(layouts) > 1:
            raise Fault(layouts[1], f"a second layout in {owner}")
        if layouts:
            self.layout(layouts[0], name)

    def layout(self, node, parent):
        name = node.attrs["name"]
        check_attrs(node, ("class", "name"), f"layout '{name}'")
        cls = node.attrs.get("class", "")
        if cls != "QVBoxLayout":
            raise Fault(node, f"unknown class '{cls}' (layout '{name}')")
        owner = f"{cls} '{name}'"
        kids = children(node, ("property", "item"), owner)
        props = self.properties(kids, owner, LAYOUT_FIXED)
        if len(props) != len(LAYOUT_FIXED):
            raise Fault(node, f"{owner} needs spacing and its four margins 0")
        for prop in props.values():
            prop.fixed("number", "0")
        items = [k for k in kids if k.tag == "item"]
        if len(items) != 1:
            raise Fault(
                items[1] if items else node, f"{owner} needs exactly one item"
            )
        check_attrs(items[0], (), owner)
        widgets = children(items[0], ("widget",), f"the item of {owner}")
        if len(widgets) != 1:
            raise Fault(
                items[0], f"the item of {owner} needs exactly one widget"
            )
        self.control(widgets[0], parent, "item")

    def make_TImage(self, node, name, owner, parent):
        self.properties(children(node, ("property",), owner), owner, ())
        self.includes.add("platform/Image.h")
        self.component("TImage", name, parent)
        self.call(name, "SetAlign", "alClient")

    def make_QLabel(self, node, name, owner, parent):
        props = self.properties(
            children(node, ("property",), owner),
            owner,
            (
                "geometry",
                "alignment",
                "text",
                "font",
                "pixmap",
                "scaledContents",
            ),
        )
        if "pixmap" in props:
            self.picture(props, node, name, owner, parent)
            return
        if "scaledContents" in props:
            raise Fault(
                props["scaledContents"].node,
                f"property 'scaledContents' of {owner} is not understood "
                "without a pixmap",
            )
        self.component("TLabel", name, parent)
        self.bounds(props, name, owner, node)
        if "font" in props:
            self.call(name, "SetFont", props["font"].font())
        if "alignment" in props:
            prop = props["alignment"]
            v, text = prop.word("set")
            flags = frozenset(s.strip() for s in text.split("|"))
            if flags not in ALIGNMENTS:
                raise prop.fault(v, text.strip())
            self.call(name, "SetAlignment", ALIGNMENTS[flags])
        if "text" in props:
            self.call_text(name, "SetCaption", props["text"].string())

    def picture(self, props, node, name, owner, parent):
        """A QLabel that shows a picture: a transparent TImage."""
        for prop_name in ("alignment", "text", "font"):
            if prop_name in props:
                raise Fault(
                    props[prop_name].node,
                    f"property '{prop_name}' of {owner} is not understood "
                    "beside a pixmap",
                )
        if "scaledContents" in props:
            props["scaledContents"].boolean(only="false")
        prop = props["pixmap"]
        v = prop.value("pixmap")
        path = leaf(v, owner, ("resource",)).strip()
        match = re.fullmatch(r":/icons/([A-Za-z_][A-Za-z0-9_]*)\.png", path)
        if not match:
            raise prop.fault(v, path, ": a pixmap is :/icons/NAME.png")
        resource = v.attrs.get("resource", "")
        if resource not in self.resources:
            raise Fault(
                v,
                f"pixmap of {owner} is from resource file '{resource}', which "
                "<resources> does not include",
            )
        self.includes.add("platform/Image.h")
        self.component("TImage", name, parent)
        self.bounds(props, name, owner, node)
        self.call(name, "SetTransparent", "true")
        self.code.append(
            f"{name}->Picture()->Bitmap()->LoadFromResourceName("
            f"{literal(match.group(1))});"
        )

    def make_TRzURLLabel(self, node, name, owner, parent):
        props = self.properties(
            children(node, ("property",), owner),
            owner,
            ("geometry", "font", "UnvisitedColor", "VisitedColor"),
        )
        self.includes.add("platform/URLLabel.h")
        self.component("TRzURLLabel", name, parent)
        self.bounds(props, name, owner, node)
        if "font" in props:
            self.call(name, "SetFont", props["font"].font())
        for color in ("UnvisitedColor", "VisitedColor"):
            if color in props:
                self.call(name, f"Set{color}", props[color].color())

    def make_QPushButton(self, node, name, owner, parent):
        props = self.properties(
            children(node, ("property",), owner),
            owner,
            ("geometry", "text", "autoDefault", "default"),
        )
        # A TButton is never its form's default button.
        for prop_name in ("autoDefault", "default"):
            if prop_name in props:
                props[prop_name].boolean(only="false")
        self.component("TButton", name, parent)
        self.bounds(props, name, owner, node)
        if "text" in props:
            self.call_text(name, "SetCaption", props["text"].string())

    def make_QPlainTextEdit(self, node, name, owner, parent):
        props = self.properties(
            children(node, ("property",), owner),
            owner,
            ("geometry", "plainText", "readOnly", "visible", *MEMO_FIXED),
        )
        for prop_name, (kind, want) in MEMO_FIXED.items():
            if prop_name in props:
                props[prop_name].fixed(kind, want)
        self.component("TMemo", name, parent)
        self.bounds(props, name, owner, node)
        if "plainText" in props:
            self.call_text(name, "SetText", props["plainText"].string())
        if "readOnly" in props:
            read_only = props["readOnly"].boolean()
            self.call(name, "SetReadOnly", "true" if read_only else "false")
        if "visible" in props:
            props["visible"].boolean(only="false")
            self.call(name, "SetVisible", "false")

    def status_bar(self, node):
        _, name, owner = self.widget_of(node)
        props = self.properties(
            children(node, ("property",), owner),
            owner,
            ("minimumSize", "maximumSize", "sizeGripEnabled"),
        )
        self.component("TStatusBar", name, self.form)
        self.controls.add(name)
        if ("minimumSize" in props) != ("maximumSize" in props):
            raise Fault(
                node, f"{owner} needs minimumSize and maximumSize together"
            )
        if "minimumSize" in props:
            low, high = props["minimumSize"], props["maximumSize"]
            v, width, height = low.size()
            if width != 0:
                raise low.fault(v, f"{width} x {height}", ": its width is 0")
            v, width, max_height = high.size()
            if width != 16777215 or max_height != height:
                raise high.fault(
                    v,
                    f"{width} x {max_height}",
                    ": its width is 16777215, its height minimumSize's "
                    f"({height})",
                )
            self.call(name, "SetHeight", str(height))
        if "sizeGripEnabled" in props:
            grip = props["sizeGripEnabled"].boolean()
            self.call(name, "SetSizeGrip", "true" if grip else "false")

    # ---- menus

    def menu_bar(self, node):
        _, name, owner = self.widget_of(node)
        kids = children(node, ("property", "widget", "addaction"), owner)
        self.properties(kids, owner, ())
        self.includes.add("platform/Menus.h")
        self.component("TMainMenu", name, self.form)
        menus = set()
        for child in kids:
            if child.tag == "widget":
                cls, menu, menu_owner = self.widget_of(child)
                if cls != "QMenu":
                    if cls in ONLY or cls in FILLING or cls in PLACED:
                        raise Fault(
                            child, f"{menu_owner} in {owner} is not understood"
                        )
                    raise Fault(
                        child, f"unknown class '{cls}' (widget '{menu}')"
                    )
                menus.add(menu)
                self.menu(child)
        for child in kids:
            if child.tag == "addaction":
                item = self.addaction(child, owner, menus)
                self.bar_adds.append(f"{name}->Add({item});")

    def menu(self, node):
        _, name, owner = self.widget_of(node)
        kids = children(node, ("property", "addaction"), owner)
        props = self.properties(kids, owner, ("title",))
        self.component("TMenuItem", name, self.form)
        if "title" in props:
            self.call_text(name, "SetCaption", props["title"].string())
        items = [k for k in kids if k.tag == "addaction"]
        if not items:
            raise Fault(node, f"{owner} has no items")
        for child in items:
            item = self.addaction(child, owner, None)
            self.item_adds.append(f"{name}->Add({item});")

    def addaction(self, node, owner, menus):
        """The item an <addaction> names: an action of the form, or one of
        menus (a menu bar's own QMenus; None in a menu)."""
        leaf(node, owner, ("name",))
        name = node.attrs.get("name", "")
        target = self.names.get(name)
        is_action = (
            target is not None
            and target.tag == "action"
            and target.parent is self.form_node
        )
        if not is_action and name not in (menus or ()):
            if menus is None and target is not None and target.tag == "widget":
                raise Fault(
                    node,
                    f"addaction '{name}' in {owner} names a widget: a menu's "
                    "items are actions",
                )
            kinds = "action" if menus is None else "action or menu"
            raise Fault(node, f"addaction '{name}' in {owner} names no {kinds}")
        if name in self.added:
            raise Fault(node, f"'{name}' is added to a menu a second time")
        self.added.add(name)
        return name

    def action(self, node):
        check_attrs(node, ("name",), "<action>")
        name = node.attrs["name"]
        owner = f"action '{name}'"
        props = self.properties(
            children(node, ("property",), owner), owner, ("text", "separator")
        )
        self.includes.add("platform/Menus.h")
        self.component("TMenuItem", name, self.form)
        if "separator" in props:
            props["separator"].boolean(only="true")
            if "text" in props:
                raise Fault(
                    props["text"].node,
                    f"property 'text' of {owner} is not understood on a "
                    "separator",
                )
            self.call(name, "SetCaption", '"-"')
        elif "text" in props:
            self.call_text(name, "SetCaption", props["text"].string())

    # ---- the header

    def header(self, source):
        def comment(text, indent=""):
            return textwrap.wrap(
                text,
                80,
                initial_indent=indent + "// ",
                subsequent_indent=indent + "// ",
                break_long_words=False,
                break_on_hyphens=False,
            )

        out = comment(
            f"Made from {source} by tools/layout.py: edit the layout, not "
            "this file."
        )
        out += ["#pragma once", ""]
        out += [f'#include "{path}"' for path in sorted(self.includes)]
        out += ["", "namespace Layout {", "", f"class {self.class_name} {{"]
        out.append(" public:")
        out += [f"  {type_}* {name} = nullptr;" for type_, name in self.members]
        out.append("")
        out += comment(
            f"Makes every component on {self.form}, owned by it, and sets the "
            "form's properties.",
            "  ",
        )
        out.append(f"  void setupUi(TForm* {self.form}) {{")
        body = list(self.code)
        for block in (self.item_adds, self.bar_adds):
            if block:
                body += [""] + block
        if self.tab_order:
            stops = ", ".join(self.tab_order)
            body += ["", f"{self.form}->SetTabOrder({{{stops}}});"]
        out += ["    " + line if line else "" for line in body]
        out += ["  }", "};", "", "}  // namespace Layout", ""]
        return "\n".join(out)


def write(path, text):
    """Writes path whole: a file beside it, renamed over it."""
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".layout-", suffix=".h")
    try:
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temp, 0o666 & ~umask)
        with os.fdopen(fd, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def main(argv):
    if len(argv) != 3:
        print("usage: tools/layout.py IN.ui OUT.h", file=sys.stderr)
        return 2
    source, target = argv[1], argv[2]
    try:
        with open(source, "rb") as f:
            data = f.read()
    except OSError as e:
        print(f"{source}: error: {e.strerror}", file=sys.stderr)
        return 1
    try:
        maker = Maker(parse(data))
        maker.make()
    except Fault as fault:
        print(f"{source}:{fault.line}: error: {fault}", file=sys.stderr)
        return 1
    write(target, maker.header(source))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
