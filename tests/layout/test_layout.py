#!/usr/bin/env python3
"""The layout step: tools/layout.py and cmake/Layout.cmake.

- Each fixture of faults/ holds one thing the tool does not understand: it
  must stop with FILE:LINE: error: and that thing's name, leaving the
  header it had made before as it was.
- The two real layouts make a header that has every component, of its
  type, made on its parent in the file's order, every text exactly, the
  menus filled before they are shown, the tab order last.
- texts.ui: texts that a C++ literal must escape, compiled and printed.
- A CMake project of its own that uses zelvora_layout(): its build stops at
  a faulty layout, naming the file, the line and the widget, and stops
  again at the next build.

Usage: test_layout.py SOURCE_DIR ABOUT_UI CMAKE GENERATOR CXX
  (ABOUT_UI: the About dialog's layout as the build configured it.)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

SOURCE, ABOUT, CMAKE, GENERATOR, CXX = sys.argv[1:6]
HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(SOURCE, "tools", "layout.py")

# The fixture in faults/, the line of its fault, and what the tool says.
FAULTS = [
    # Classes it does not know, or knows only elsewhere.
    ("unknown-class", 6, "unknown class 'QSlider' (widget 'Slider1')"),
    (
        "unknown-form-class",
        4,
        "unknown class 'QMainWindow' for the form (widget 'FormT')",
    ),
    (
        "unknown-layout-class",
        9,
        "unknown class 'QGridLayout' (layout 'Panel1Layout')",
    ),
    ("unknown-custom-widget", 7, "unknown custom widget class 'TSlider'"),
    (
        "custom-widget-header",
        9,
        "value 'platform/Picture.h' of <header> of custom widget 'TImage' "
        "is not understood",
    ),
    (
        "misplaced-widget",
        6,
        "QWidget 'Box1' is understood only as the form's client area",
    ),
    ("misplaced-menu", 6, "QMenu 'N1' is understood only in a QMenuBar"),
    (
        "label-in-layout",
        16,
        "QLabel 'Label1' is understood only placed by its geometry, not "
        "filling a layout",
    ),
    (
        "image-placed",
        6,
        "TImage 'Image1' is understood only as the form's client area or as "
        "the one widget of a layout",
    ),
    (
        "second-client-area",
        10,
        "widget 'Image2' beside the client area 'Panel1' is not understood",
    ),
    (
        "second-menu-bar",
        8,
        "a second QMenuBar, 'MainMenu2', on TForm 'FormT'",
    ),
    ("geometry-missing", 6, "QLabel 'Label1' has no geometry"),
    # Properties it does not know for the class.
    (
        "form-property",
        5,
        "property 'windowIcon' of TForm 'FormT' is not understood",
    ),
    (
        "label-property",
        10,
        "property 'wordWrap' of QLabel 'Label5' is not understood",
    ),
    (
        "url-label-property",
        10,
        "property 'text' of TRzURLLabel 'RzURLLabel1' is not understood",
    ),
    (
        "button-property",
        10,
        "property 'flat' of QPushButton 'Button1' is not understood",
    ),
    (
        "memo-property",
        10,
        "property 'placeholderText' of QPlainTextEdit 'Memo1' is not "
        "understood",
    ),
    (
        "image-property",
        17,
        "property 'minimumSize' of TImage 'Image1' is not understood",
    ),
    (
        "menu-bar-property",
        6,
        "property 'geometry' of QMenuBar 'MainMenu1' is not understood",
    ),
    (
        "action-property",
        16,
        "property 'shortcut' of action 'N3' is not understood",
    ),
    (
        "pixmap-and-text",
        11,
        "property 'text' of QLabel 'Image1' is not understood beside a pixmap",
    ),
    (
        "scaled-without-pixmap",
        10,
        "property 'scaledContents' of QLabel 'Label1' is not understood "
        "without a pixmap",
    ),
    (
        "separator-with-text",
        16,
        "property 'text' of action 'N3' is not understood on a separator",
    ),
    ("property-twice", 11, "property 'text' of QLabel 'Label1' is given twice"),
    # Values it does not understand.
    (
        "frame-value",
        6,
        "value 'QFrame::Box' of frameShape on QFrame 'Panel1' is not "
        "understood",
    ),
    (
        "frame-incomplete",
        5,
        "QFrame 'Panel1' needs frameShape QFrame::Panel, frameShadow "
        "QFrame::Sunken and lineWidth 1",
    ),
    (
        "border-style-value",
        5,
        "value 'bsDialog' of BorderStyle on TForm 'FormT' is not understood",
    ),
    (
        "border-icons-value",
        5,
        "value 'biSystemMenu|biHelp' of BorderIcons on TForm 'FormT' is not "
        "understood",
    ),
    (
        "position-value",
        5,
        "value 'poDesktopCenter' of Position on TForm 'FormT' is not "
        "understood",
    ),
    (
        "client-width-value",
        5,
        "value '-257' of ClientWidth on TForm 'FormT' is not understood",
    ),
    (
        "alignment-value",
        10,
        "value 'Qt::AlignHCenter|Qt::AlignTop' of alignment on QLabel "
        "'Label1' is not understood",
    ),
    (
        "memo-wrap-value",
        10,
        "value 'QPlainTextEdit::WidgetWidth' of lineWrapMode on "
        "QPlainTextEdit 'Memo1' is not understood",
    ),
    (
        "memo-flags-value",
        10,
        "value 'Qt::TextEditorInteraction' of textInteractionFlags on "
        "QPlainTextEdit 'Memo1' is not understood",
    ),
    (
        "memo-visible-value",
        10,
        "value 'true' of visible on QPlainTextEdit 'Memo1' is not understood",
    ),
    (
        "button-default-value",
        10,
        "value 'true' of default on QPushButton 'Button1' is not understood",
    ),
    (
        "scaled-value",
        11,
        "value 'true' of scaledContents on QLabel 'Image1' is not understood",
    ),
    (
        "pixmap-value",
        10,
        "value ':/icons/logo.svg' of pixmap on QLabel 'Image1' is not "
        "understood: a pixmap is :/icons/NAME.png",
    ),
    (
        "pixmap-resource",
        10,
        "pixmap of QLabel 'Image1' is from resource file 'icons.qrc', which "
        "<resources> does not include",
    ),
    (
        "color-value",
        11,
        "value '295' of VisitedColor on TRzURLLabel 'RzURLLabel1' is not "
        "understood",
    ),
    (
        "font-part",
        11,
        "unknown element <italic> in <font> of QLabel 'Label1'",
    ),
    ("font-no-size", 11, "<font> of QLabel 'Label1' has no <pointsize>"),
    (
        "value-kind",
        10,
        "property 'text' of QLabel 'Label1' takes a <string>, not <number>",
    ),
    (
        "separator-value",
        14,
        "value 'false' of separator on action 'N3' is not understood",
    ),
    (
        "status-height-value",
        7,
        "value '16777215 x 20' of maximumSize on QStatusBar 'StatusBar1' is "
        "not understood: its width is 16777215, its height minimumSize's (19)",
    ),
    (
        "status-size-alone",
        5,
        "QStatusBar 'StatusBar1' needs minimumSize and maximumSize together",
    ),
    (
        "string-attribute",
        5,
        "attribute 'comment' of <string> in TForm 'FormT' is not understood",
    ),
    # Layouts other than a bare QVBoxLayout around one widget.
    (
        "layout-incomplete",
        9,
        "QVBoxLayout 'Panel1Layout' needs spacing and its four margins 0",
    ),
    (
        "layout-margin-value",
        12,
        "value '2' of topMargin on QVBoxLayout 'Panel1Layout' is not "
        "understood",
    ),
    (
        "layout-two-items",
        16,
        "QVBoxLayout 'Panel1Layout' needs exactly one item",
    ),
    (
        "layout-spacer",
        16,
        "unknown element <spacer> in the item of QVBoxLayout 'Panel1Layout'",
    ),
    (
        "layout-item-attribute",
        15,
        "attribute 'alignment' of <item> in QVBoxLayout 'Panel1Layout' is not "
        "understood",
    ),
    # Elements and attributes it does not know.
    ("top-element", 5, "unknown element <layoutdefault> in <ui>"),
    ("zorder-element", 10, "unknown element <zorder> in QLabel 'Label1'"),
    (
        "widget-attribute",
        5,
        "attribute 'native' of <widget> in widget 'ClientArea' is not "
        "understood",
    ),
    ("class-missing", 2, "<ui> has no <class>"),
    (
        "connections",
        12,
        "<connection> is not understood: <connections> must be empty (the "
        "window's code connects its handlers)",
    ),
    # Menus.
    (
        "action-missing",
        9,
        "addaction 'N99' in QMenu 'N1' names no action",
    ),
    ("action-added-twice", 11, "'N2' is added to a menu a second time"),
    (
        "menu-in-menu",
        9,
        "addaction 'N5' in QMenu 'N1' names a widget: a menu's items are "
        "actions",
    ),
    ("menu-empty", 6, "QMenu 'N1' has no items"),
    # Names.
    ("name-twice", 9, "name 'Label1' is given twice (first at line 6)"),
    (
        "name-action-twice",
        9,
        "name 'MainMenu1' is given twice (first at line 5)",
    ),
    ("name-bad", 5, "name 'Client Area' of <widget> is not understood"),
    ("tabstop-no-control", 13, "tabstop 'ClientArea' names no control"),
    # Not XML: expat's line.
    ("malformed", 7, "malformed XML: mismatched tag"),
]


def run_tool(ui, header):
    return subprocess.run(
        [sys.executable, TOOL, ui, header], capture_output=True, text=True
    )


class Faults(unittest.TestCase):
    def test_each_fault_stops_it_and_keeps_the_old_header(self):
        for name, line, message in FAULTS:
            with self.subTest(name), tempfile.TemporaryDirectory() as out:
                ui = os.path.join(HERE, "faults", name + ".ui")
                header = os.path.join(out, "layout_T.h")
                with open(header, "w") as f:
                    f.write("// made before\n")
                result = run_tool(ui, header)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(
                    result.stderr, f"{ui}:{line}: error: {message}\n"
                )
                with open(header) as f:
                    self.assertEqual(f.read(), "// made before\n")
                self.assertEqual(os.listdir(out), ["layout_T.h"])

    def test_every_fixture_is_in_the_table(self):
        fixtures = {
            name[:-3]
            for name in os.listdir(os.path.join(HERE, "faults"))
            if name.endswith(".ui")
        }
        self.assertEqual(fixtures, {name for name, _, _ in FAULTS})

    def test_a_missing_file_stops_it(self):
        with tempfile.TemporaryDirectory() as out:
            ui = os.path.join(out, "gone.ui")
            result = run_tool(ui, os.path.join(out, "layout_gone.h"))
            self.assertNotEqual(result.returncode, 0)
            self.assertTrue(result.stderr.startswith(f"{ui}: error: "))
            self.assertEqual(os.listdir(out), [])


# ---------------------------------------------------------------------------
# What the header says, read back.

# The component each class of the layouts makes.
COMPONENT = {
    "QFrame": "TPanel",
    "TImage": "TImage",
    "QMenuBar": "TMainMenu",
    "QMenu": "TMenuItem",
    "QStatusBar": "TStatusBar",
    "QLabel": "TLabel",
    "TRzURLLabel": "TRzURLLabel",
    "QPushButton": "TButton",
    "QPlainTextEdit": "TMemo",
}

TEXT_CALL = re.compile(
    r"^    (\w+)->(SetCaption|SetText)\(((?:\s*\"(?:[^\"\\\n]|\\.)*\")+)\);",
    re.M,
)


def expected_components(ui):
    """(type, name, parent) of every component, in the file's order, and the
    texts each must be given, read from the layout itself."""
    root = ET.parse(ui).getroot()
    form = root.find("widget")
    parents = {child: node for node in root.iter() for child in node}
    components, texts = [], {}
    for node in form.iter():
        if node.tag not in ("widget", "action") or node is form:
            continue
        name, cls = node.get("name"), node.get("class")
        if cls == "QWidget":  # the form's own client area
            continue
        if node.tag == "action":
            type_ = "TMenuItem"
        elif cls == "QLabel" and node.find("property/pixmap") is not None:
            type_ = "TImage"
        else:
            type_ = COMPONENT[cls]
        # Placed on the panel it is in, else on the form.
        parent = parents[node]
        while parent is not form and parent.get("class") != "QFrame":
            parent = parents[parent]
        components.append((type_, name, parent.get("name")))
        for prop in ("text", "title", "plainText"):
            string = node.find(f"property[@name='{prop}']/string")
            if string is not None:
                texts[name] = string.text or ""
        if node.find("property[@name='separator']/bool") is not None:
            texts[name] = "-"
    title = form.find("property[@name='windowTitle']/string")
    if title is not None:
        texts[form.get("name")] = title.text
    return root, form, components, texts


def printed(literals):
    """The strings that C++ literals hold, as the compiler makes them."""
    with tempfile.TemporaryDirectory() as work:
        program = os.path.join(work, "texts.cpp")
        with open(program, "w", encoding="utf-8") as f:
            f.write("#include <cstdio>\n#include <cstring>\n")
            f.write("const char* texts[] = {\n")
            f.writelines(f"    {text},\n" for text in literals)
            f.write("};\nint main() {\n  for (const char* t : texts)\n")
            f.write("    std::fwrite(t, 1, std::strlen(t) + 1, stdout);\n}\n")
        subprocess.run(
            [CXX, "-std=c++20", "-Wall", "-Werror", "-o",
             os.path.join(work, "texts"), program],
            check=True,
        )
        out = subprocess.run(
            [os.path.join(work, "texts")], capture_output=True, check=True
        ).stdout
    return out.decode("utf-8").split("\0")[:-1]


class Headers(unittest.TestCase):
    def make(self, ui):
        out = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, out)
        header = os.path.join(out, "layout.h")
        result = run_tool(ui, header)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        with open(header, encoding="utf-8") as f:
            return f.read()

    def check_texts(self, text, texts):
        calls = TEXT_CALL.findall(text)
        self.assertEqual(sorted(name for name, _, _ in calls), sorted(texts))
        got = printed(literals for _, _, literals in calls)
        for (name, _, _), string in zip(calls, got):
            self.assertEqual(string, texts[name], name)

    def check_layout(self, ui):
        root, form, components, texts = expected_components(ui)
        text = self.make(ui)
        lines = text.splitlines()
        members = re.findall(r"^  (T\w+)\* (\w+) = nullptr;$", text, re.M)
        self.assertEqual(members, [(t, n) for t, n, _ in components])
        made = re.findall(r"^    (\w+) = new (T\w+)\((\w+)\);$", text, re.M)
        self.assertEqual(made, [(n, t, p) for t, n, p in components])
        for type_, name, parent in components:
            at = lines.index(f"    {name} = new {type_}({parent});")
            self.assertEqual(lines[at + 1], f'    {name}->SetName("{name}");')
        self.check_texts(text, texts)

        # Each menu gets its items, in order, before the bar shows it; all
        # once every item is made.
        adds = re.findall(r"^    (\w+)->Add\((\w+)\);$", text, re.M)
        want = [
            (menu.get("name"), a.get("name"))
            for menu in form.iter("widget")
            if menu.get("class") == "QMenu"
            for a in menu.findall("addaction")
        ] + [
            (bar.get("name"), a.get("name"))
            for bar in form.iter("widget")
            if bar.get("class") == "QMenuBar"
            for a in bar.findall("addaction")
        ]
        self.assertEqual(adds, want)
        if adds:
            last_made = max(i for i, l in enumerate(lines) if " = new " in l)
            first_add = min(i for i, l in enumerate(lines) if "->Add(" in l)
            self.assertLess(last_made, first_add)

        stops = [t.text for t in root.findall("tabstops/tabstop")]
        order = re.findall(r"^    \w+->SetTabOrder\(\{(.*)\}\);$", text, re.M)
        self.assertEqual(order, [", ".join(stops)] if stops else [])
        if stops:
            body_end = lines.index("  }")
            self.assertIn("SetTabOrder", lines[body_end - 1])
        return text

    def test_the_main_window(self):
        ui = os.path.join(SOURCE, "resources", "UFormMain.ui")
        text = self.check_layout(ui)
        # Readable: the Chinese captions as they are.
        self.assertIn('N1->SetCaption("游戏");', text)

    def test_the_about_dialog(self):
        self.check_layout(ABOUT)

    def test_texts_are_kept_exactly(self):
        ui = os.path.join(HERE, "texts.ui")
        _, _, _, texts = expected_components(ui)
        self.check_texts(self.make(ui), texts)


# ---------------------------------------------------------------------------
# The build.


class Build(unittest.TestCase):
    def cmake(self, *args):
        return subprocess.run(
            [CMAKE, *args], capture_output=True, text=True, cwd=self.project
        )

    def test_a_faulty_layout_stops_the_build_and_stops_it_again(self):
        self.project = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.project)
        layout = os.path.join(SOURCE, "cmake", "Layout.cmake")
        with open(os.path.join(self.project, "CMakeLists.txt"), "w") as f:
            f.write(
                "cmake_minimum_required(VERSION 3.25)\n"
                "project(forms LANGUAGES CXX)\n"
                f'include("{layout}")\n'
                "add_library(forms STATIC forms.cpp)\n"
                "zelvora_layout(TARGET forms UI Forms.ui)\n"
            )
        with open(os.path.join(self.project, "forms.cpp"), "w") as f:
            f.write('#include "layout_Forms.h"\n')
        ui = os.path.join(self.project, "Forms.ui")
        shutil.copy(os.path.join(SOURCE, "resources", "UFormMain.ui"), ui)
        configure = self.cmake("-G", GENERATOR, "-S", ".", "-B", "build")
        self.assertEqual(
            configure.returncode, 0, configure.stdout + configure.stderr
        )
        build = ("--build", "build", "--target", "layout_Forms")

        made = self.cmake(*build)
        self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
        header = os.path.join(self.project, "build", "layout", "layout_Forms.h")
        with open(header) as f:
            good = f.read()
        self.assertIn("class TFormMain {", good)

        shutil.copy(os.path.join(HERE, "faults", "unknown-class.ui"), ui)
        # Newer than the header, whatever the file system's clock step.
        later = os.stat(header).st_mtime + 10
        os.utime(ui, (later, later))
        fault = "Forms.ui:6: error: unknown class 'QSlider' (widget 'Slider1')"
        for _ in range(2):
            stopped = self.cmake(*build)
            output = stopped.stdout + stopped.stderr
            self.assertNotEqual(stopped.returncode, 0, output)
            self.assertIn(fault, output.splitlines())
            with open(header) as f:
                self.assertEqual(f.read(), good)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[6:], verbosity=2)
