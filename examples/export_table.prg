* A table of three wage equations side by side, as a paper prints it
* (coefficients with standard errors below them), exported to an Excel
* workbook, and the last model's figures written to a CSV file at full
* precision (CPS 1985, AER's CPS1985). The figures are these of R:
*   cps <- read.csv("data/cps1985.csv")
*   m1 <- lm(log(wage) ~ education, cps)
*   m2 <- update(m1, . ~ . + experience + I(experience^2))
*   m3 <- update(m2, . ~ . + female)
*   cbind(coef(m3), sqrt(diag(vcov(m3))))
* REPORT(ACTION=MODIFY,REGRESSION) puts the last regression into the next
* column, each regressor on the row of its name (a new row when it has
* none yet). The listing rounds to six decimals; a picture on a block of
* cells (ACTION=FORMAT) sets the digits the listing and the exports show.
ALLOCATE 534
OPEN DATA data/cps1985.csv
DATA(FORMAT=CDF,ORG=OBS) / WAGE EDUCATION EXPERIENCE FEMALE
SET LWAGE = LOG(WAGE)
SET EXPER2 = EXPERIENCE**2
DECLARE VECTOR[STRING] HEADS(4)
COMPUTE HEADS(1) = "", HEADS(2) = "(1)", HEADS(3) = "(2)", HEADS(4) = "(3)"
REPORT(ACTION=DEFINE,HLABELS=HEADS)
LINREG(NOPRINT) LWAGE
# CONSTANT EDUCATION
REPORT(ACTION=MODIFY,REGRESSION)
COMPUTE B1 = %BETA
LINREG(NOPRINT) LWAGE
# CONSTANT EDUCATION EXPERIENCE EXPER2
REPORT(ACTION=MODIFY,REGRESSION)
COMPUTE SE2 = %STDERRS
LINREG(NOPRINT) LWAGE
# CONSTANT EDUCATION EXPERIENCE EXPER2 FEMALE
REPORT(ACTION=MODIFY,REGRESSION)
REPORT(ACTION=SHOW)
* The paper's table as an Excel workbook: the unit COPY is where REPORT
* writes an export unless UNIT= names another.
OPEN COPY wages_table.xls
REPORT(ACTION=SHOW,FORMAT=XLS)
CLOSE COPY
* For further work, the last model's figures in plain columns at full
* precision: a picture of 15 decimals on the block of numbers, then CSV.
DECLARE VECTOR[STRING] COLS(3) ROWS(5)
COMPUTE COLS(1) = "term", COLS(2) = "estimate", COLS(3) = "std.error"
COMPUTE ROWS(1) = "(Intercept)", ROWS(2) = "education", ROWS(3) = "experience"
COMPUTE ROWS(4) = "I(experience^2)", ROWS(5) = "female"
REPORT(ACTION=DEFINE,HLABELS=COLS,VLABELS=ROWS)
REPORT(ACTION=MODIFY,ATROW=1,ATCOL=2,FILL=COLUMN) %BETA
REPORT(ACTION=MODIFY,ATROW=1,ATCOL=3,FILL=COLUMN) %STDERRS
REPORT(ACTION=FORMAT,PICTURE="*.###############")
OPEN COPY wages_m3.csv
REPORT(ACTION=SHOW,FORMAT=CDF)
CLOSE COPY
DISPLAY "KEY b_educ_m1" *.############### B1(2)
DISPLAY "KEY se_exper_m2" *.############### SE2(3)
DISPLAY "KEY b_female_m3" *.############### %BETA(5)
DISPLAY "KEY se_female_m3" *.############### %STDERRS(5)
