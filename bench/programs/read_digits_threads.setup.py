"""read_digits' data (digits.csv)."""
import os
import runpy

runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "read_digits.setup.py"), run_name="__main__")
