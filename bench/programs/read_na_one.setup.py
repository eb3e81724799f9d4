"""read_na's data (na.csv)."""
import os
import runpy

runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "read_na.setup.py"), run_name="__main__")
