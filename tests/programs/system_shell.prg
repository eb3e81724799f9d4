* DOS runs a command and waits; a failure is a warning and the run goes on.
DOS "exit 3"
DOS "true"
DOS "no_such_command_of_molv"
DOS "echo written by the command >shell.txt"
DOS "test -s shell.txt"
DOS
DISPLAY "still running"
