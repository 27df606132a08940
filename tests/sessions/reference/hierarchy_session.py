# Exact shares of the hierarchy test's cells in tests/sessions/spatial_session_test.cpp,
# by the enumeration of tests/spatial/reference/hierarchy_exact.py. Run: python3 hierarchy_session.py
import os
import sys
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "spatial", "reference"))
from hierarchy_exact import shares  # noqa: E402  (also prints that script's own cases)

G1 = [2, 0, 1, 0, 1, 0, 3, 0, 1, 0, 1, 1]  # 4 persons, ego-major records
cells = {"(1,1)": [2, 0], "(1,2)": [0, 1, 1, 0], "(2,1)": [3, 0, 0, 1], "(2,2)": [1, 1]}
print("--- session cells")
print("group 1 whole: P< %.6f P> %.6f P= %.6f" % tuple(float(x) for x in shares(G1)))
for name, v in cells.items():
    print("group 1 cell %s: P< %.6f P> %.6f P= %.6f" % ((name,) + tuple(float(x) for x in shares(v))))
