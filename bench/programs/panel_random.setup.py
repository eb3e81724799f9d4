"""Writes panel.csv as panel_within.setup.py does."""
import os
import runpy

runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "panel_within.setup.py"), run_name="__main__")
