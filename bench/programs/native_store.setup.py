"""Writes the SOURCE files of native_store as native_trip.setup.py does."""
import os
import runpy

runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "native_trip.setup.py"), run_name="__main__")
