#!/usr/bin/env python3
"""tools/no-toolkit.py on small sources: what names a toolkit stops the
build with the file and line, and comments and strings are let be."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "no-toolkit.py")

CASES = [
    # (what, source, the line at fault or None, the name reported)
    ("a Qt header", "#include <QWidget>\nint x;\n", 1, "QWidget"),
    ("a Qt module header", "int a;\n#include <QtCore/qglobal.h>\n", 2, "QtCore"),
    ("a forward declaration", "class QAction;\n", 1, "QAction"),
    ("a Qt type in a declaration", "void f(QImage* i);\n", 1, "QImage"),
    ("a Qt enum", "int k = Qt::Key_A;\n", 1, "Qt::Key_A"),
    ("the Qt application", "void g() { qApp->quit(); }\n", 1, "qApp"),
    ("a Qt macro", "class T {\n  Q_OBJECT\n};\n", 2, "Q_OBJECT"),
    ("the browser's", "#include <emscripten/html5.h>\n", 1, "emscripten/html5.h"),
    ("a name in a line comment", "int x;  // a QWidget once\n", None, ""),
    ("a name in a block comment", "/* QMainWindow\n   QMenu */ int y;\n", None, ""),
    ("a name in a string", 'const char* s = "QLabel \\" Qt::";\n', None, ""),
    ("our own names", "TForm* QtLess; int Quit;\n", None, ""),
]


class NoToolkit(unittest.TestCase):
    def test_cases(self):
        for what, source, line, name in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, "code.cpp")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(source)
                stamp = os.path.join(d, "stamp")
                r = subprocess.run([sys.executable, TOOL, stamp, path],
                                   capture_output=True, text=True)
                if line is None:
                    self.assertEqual(r.returncode, 0, r.stderr)
                    self.assertTrue(os.path.exists(stamp))
                else:
                    self.assertNotEqual(r.returncode, 0)
                    self.assertIn(f"{path}:{line}: error: '{name}'", r.stderr)
                    self.assertFalse(os.path.exists(stamp))


if __name__ == "__main__":
    unittest.main()
