* CNT: a pause box, a new page; CLEAR, INTERRUPT and TRACE change nothing here.
CNT(PAUSE)
CNT(PAU) "Check the data, then press OK"
DISPLAY "before the page"
CNT(PAGE)
DISPLAY "after the page"
CNT(CLEAR,INT,TRACE)
CNT
DISPLAY "done"
