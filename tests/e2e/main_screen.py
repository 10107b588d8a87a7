"""The texts of the main screen image, read from the one table the C++ tests
use (tests/support/main_screen.h), so that both check the same lines."""
import os
import re

_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "main_screen.h")


def _read():
    with open(_HEADER) as f:
        text = f.read()
    rows = re.findall(r'\{(\d+), (\d+), "([^"\\]*)", (-?\d+)\}', text)
    return {(int(col), int(row)): s for row, col, s, _ in rows}


TEXTS = _read()  # (col, row) -> text


def text_at(col, row):
    return TEXTS[(col, row)]
