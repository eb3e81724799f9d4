* Two half-years N years apart read by variable into a daily workspace:
* every day between is a target entry walked once (its days found from the
* entry), and the series are sized to the whole span.
* GROWTH 2 AT MOST 2.5
COMPUTE [INTEGER] N = 4000
CALENDAR(D) 2000 1 3
ALLOCATE 60
OPEN DATA gap.prn
DATA(FORMAT=PRN,ORG=VAR) /
DISPLAY %ALLOCEND()
