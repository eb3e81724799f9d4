* Twenty trading days from Monday 1 March 2021: the date axis numbers the
* days under the month's name and shows no row of years.
CALENDAR(D) 2021:3:1
ALLOCATE 20
SET CLOSE = 100+%MOD(T*7,11)
ENV GFO=POR GSA="days*.ps"
GRAPH(HEADER="Closing prices") 1
# CLOSE
* Eight weeks from the same day: the day each week starts.
CALENDAR(W) 2021:3:1
SET WEEKLY = 100+%MOD(T*7,11)
ENV GSA="weeks*.ps"
GRAPH(HEADER="Weekly") 1
# WEEKLY 1 8
