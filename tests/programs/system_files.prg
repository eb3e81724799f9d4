* SHOW FILES lists the files that match a pattern, folders left out.
SHOW FILES "*.dat"
SHOW FILES "*.txt"
* "*.*" (or no pattern) is every file, with or without an extension.
SHOW FILES "*.*"
SHOW FILES
* The pattern's name looks in the default data directory.
ENV PAT=sub
SHOW FILES "*.dat"
SHOW FILES "*.none"
