"""The version of the program under test, read from the one place it is written: project() in
the top CMakeLists.txt."""

import re
from pathlib import Path

_TOP_CMAKELISTS = Path(__file__).resolve().parents[3] / "CMakeLists.txt"

VERSION = re.search(r"^project\(\S+ VERSION (\S+)", _TOP_CMAKELISTS.read_text(), re.M).group(1)
