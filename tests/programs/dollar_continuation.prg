* A $ inside a name or a quoted string is part of it; only a $ outside
* names and strings joins the next line, and what follows it is ignored.
COMPUTE X$ = 3
COMPUTE [STRING] P$ = "cost $5"
DISPLAY X$ P$ 'it$s'
DISPLAY "total $" X$*2 $ this text is dropped
   "end"
DISPLAY X$+$
1
PROCEDURE SHOWD A$
TYPE STRING A$
DISPLAY "in $proc:" A$ $
   X$
END
@SHOWD "$arg$"
