* A file whose directory loops is not opened for editing.
DEDIT loop.mol
SAV
