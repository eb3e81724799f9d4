* ENV MOL asks before it creates a missing file.
ENV MOL="fresh.mol"
SAV
QUI
ENV MOL="none.mol"
SAV
