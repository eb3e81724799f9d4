"""Writes column.csv as read_column.setup.py does (200 MB by default)."""
import os
import runpy
import sys

sys.argv = [sys.argv[0], sys.argv[1] if len(sys.argv) > 1 else "100000000"]
runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "read_column.setup.py"), run_name="__main__")
