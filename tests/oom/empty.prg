* Nothing: the requests of a run are those of the interpreter reset alone.
