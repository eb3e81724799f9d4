* String and label functions.
DISPLAY "len   " %STRLEN("hello") %STRLEN("")
DISPLAY "mid   |" %MID("hello",2,3) "|" %MID("hello",4,10) "|" %MID("hello",6,1) "|" %MID("hello",-2,0) "|" %MID("hello",2,0) "|"
DISPLAY "left  |" %LEFT("hello",2) "|" %LEFT("hello",-1) "|" %LEFT("hello",0) "|" %LEFT("hello",99) "|"
DISPLAY "right |" %RIGHT("hello",3) "|" %RIGHT("hello",9) "|" %RIGHT("hello",0) "|"
DISPLAY "rep   |" %STRREP("ab",3) "|" %STRREP("ab",0) "|" %STRREP("ab",-4) "|"
DISPLAY "long  " %STRLEN(%STRREP("abc",100000)) %STRLEN(%RIGHT(%STRREP("xy",1000),300)) %STRLEN(%STRUPPER(%STRREP("a",400)))
DISPLAY "case  " %STRUPPER("aBc1") %STRLOWER("aBc1")
DISPLAY "cmp   " %STRCMP("a","z") %STRCMP("b","b") %STRCMP("zzz","a") %STRCMPNC("B","a") %STRCMPNC("ABC","abc")
DISPLAY "label |" %CONCAT("ab","cd") "|" %CONCAT("abcdefghij","klmnopqrst") "|" %STRING(-42) "|" %L(-32765) "|"
DISPLAY "picture " %BESTREP(||1.5,22.25,-3||,8) %MINIMALREP(||1.5,22.25,-3||,8) %BESTREP(||1234567.0,0.001||,10)
DISPLAY "value  " %VALUE(" 2.5e1 ") %VALUE("12x") %STRVAL(3.14159,"*.##") %STRVAL(2.5,"###.#")
