# Writes the data files of the examples (examples/data/*.csv) from the data
# sets of R's packages, with write.csv's defaults: a column of row names
# under an empty header, quoted names and text, NA for a missing value.
# Factors are written as R writes them (quoted text); where an example needs
# a factor as a number, a 0/1 column is added beside it, as an R user would.
# R 4.2.2 with AER 1.2-10, plm 2.6-2, carData 3.0-5, quantreg 5.94, MASS
# 7.3-58.2, systemfit 1.1-28, fGarch 4022.89 (Debian's r-cran-* packages).
# Run from examples/: Rscript make_data.R
suppressMessages({library(AER); library(plm); library(quantreg); library(MASS); library(systemfit)
                  library(fGarch)})
out <- function(df, name) write.csv(df, file.path("data", name))
yes <- function(f) as.integer(f == "yes")

# Wages (CPS 1985): logs and dummies made here; the factors stay as text.
data(CPS1985)
cps <- CPS1985
cps$female <- as.integer(cps$gender == "female")
cps$unionm <- yes(cps$union)
out(cps, "cps1985.csv")

# Cigarette demand, 48 states in 1985 and 1995 (year and state are factors).
data(CigarettesSW)
out(CigarettesSW, "cigarettes.csv")

# Married women's labour force participation (Mroz 1987).
data(Mroz, package = "carData")
mroz <- Mroz
mroz$inlf <- yes(mroz$lfp)
mroz$wcoll <- yes(mroz$wc)
mroz$hcoll <- yes(mroz$hc)
out(mroz, "mroz.csv")

# US macroeconomic series, quarterly 1950:1 to 2000:4, with a date column.
data(USMacroG)
macro <- data.frame(date = seq(as.Date("1950-01-01"), by = "quarter", length.out = nrow(USMacroG)),
                    as.data.frame(USMacroG))
out(macro, "usmacro.csv")

# Grunfeld's investment data: 10 firms, 1935 to 1954.
# inv and value are renamed: INV and VALUE are built-in functions, and a
# series cannot take a function's name.
data(Grunfeld, package = "plm")
gr <- Grunfeld
names(gr)[names(gr) == "inv"] <- "invest"
names(gr)[names(gr) == "value"] <- "fvalue"
out(gr, "grunfeld.csv")

# Traffic fatalities, 48 states, 1982 to 1988 (jail: a factor with one NA).
data(Fatalities)
fat <- Fatalities[, c("state", "year", "beertax", "jail", "drinkage", "unemp", "income", "fatal", "pop")]
fat$jailm <- yes(fat$jail)
out(fat, "fatalities.csv")

# Airline passengers, monthly 1949:1 to 1960:12.
out(data.frame(date = seq(as.Date("1949-01-01"), by = "month", length.out = 144),
               passengers = as.numeric(AirPassengers)), "airpassengers.csv")

# Doctor visits in Australia, 1977-78.
data(DoctorVisits)
dv <- DoctorVisits
dv$female <- as.integer(dv$gender == "female")
dv$privatem <- yes(dv$private)
dv$freepoorm <- yes(dv$freepoor)
dv$freerepatm <- yes(dv$freerepat)
dv$nchronicm <- yes(dv$nchronic)
dv$lchronicm <- yes(dv$lchronic)
out(dv[, c("visits", "gender", "age", "income", "illness", "reduced", "health",
           "female", "privatem", "freepoorm", "freerepatm", "nchronicm", "lchronicm")],
    "doctorvisits.csv")

# Extramarital affairs (Fair 1978).
data(Affairs)
out(Affairs, "affairs.csv")

# Enzyme reaction velocity (Puromycin), with state as a 0/1 column.
pur <- Puromycin
pur$treated <- as.integer(pur$state == "treated")
out(pur, "puromycin.csv")

# Engel's food expenditure data.
data(engel)
out(engel, "engel.csv")

# Stopping distances of cars (1920s).
out(cars, "cars.csv")

# Road casualties in Great Britain, monthly 1969:1 to 1984:12 (R's
# Seatbelts): drivers killed or seriously injured, front and rear seat
# passengers, distance driven, the petrol price and the seat-belt law (a
# dummy from February 1983), with a date column.
out(data.frame(date = seq(as.Date("1969-01-01"), by = "month", length.out = nrow(Seatbelts)),
               as.data.frame(Seatbelts)), "seatbelts.csv")

# Canadian lynx trappings, annual 1821 to 1934 (R's lynx).
out(data.frame(year = 1821:1934, lynx = as.numeric(lynx)), "lynx.csv")

# Level of Lake Huron in feet, annual 1875 to 1972 (R's LakeHuron).
out(data.frame(year = 1875:1972, level = as.numeric(LakeHuron)), "lakehuron.csv")

# Atmospheric CO2 at Mauna Loa in ppm, monthly 1959:1 to 1997:12 (R's co2).
out(data.frame(date = seq(as.Date("1959-01-01"), by = "month", length.out = 468), co2 = as.numeric(co2)),
    "co2.csv")

# Daily percentage changes of the Deutschmark/Pound exchange rate, 3 January
# 1984 to 31 December 1991, 1974 days (fGarch's dem2gbp, Bollerslev and
# Ghysels' GARCH benchmark).
data(dem2gbp, package = "fGarch")
out(dem2gbp, "dem2gbp.csv")

# UK gas consumption in millions of therms, quarterly 1960:1 to 1986:4
# (R's UKgas).
out(data.frame(date = seq(as.Date("1960-01-01"), by = "quarter", length.out = 108), gas = as.numeric(UKgas)),
    "ukgas.csv")
# Subscriptions to economics journals in 2000 (AER's Journals): the columns
# the weighted regression needs (the titles hold commas and quotes).
data(Journals)
out(Journals[, c("subs", "price", "citations")], "journals.csv")

# School absence of Australian children (MASS's quine): days absent and four
# factors, with a 0/1 column for each level but the first.
qn <- quine
qn$ethn <- as.integer(qn$Eth == "N")
qn$sexm <- as.integer(qn$Sex == "M")
qn$age1 <- as.integer(qn$Age == "F1")
qn$age2 <- as.integer(qn$Age == "F2")
qn$age3 <- as.integer(qn$Age == "F3")
qn$lrnsl <- as.integer(qn$Lrn == "SL")
out(qn, "quine.csv")

# Canadian women's labour force participation in 1977 (carData's Womenlf):
# partic (not.work, parttime, fulltime) also as the numbers 0, 1, 2, in that
# order, and children present as a 0/1 column.
wlf <- Womenlf
wlf$work <- match(wlf$partic, c("not.work", "parttime", "fulltime")) - 1L
wlf$kids <- as.integer(wlf$children == "present")
out(wlf, "womenlf.csv")

# The British Election Panel Study 1997-2001 (carData's BEPS): the vote
# (Conservative, Labour, Liberal Democrat) also as the numbers 0, 1, 2 in
# that order, short names for the columns with dots in theirs, and a 0/1
# column for men.
beps <- BEPS
names(beps) <- c("vote", "age", "econnat", "econhh", "blair", "hague", "kennedy",
                 "europe", "polknow", "gender")
beps$party <- as.integer(beps$vote) - 1L
beps$male <- as.integer(beps$gender == "male")
out(beps, "beps.csv")

# Demand and supply of food in the US, 20 years of Kmenta's partly artificial
# data (systemfit's Kmenta).
data(Kmenta)
out(Kmenta, "kmenta.csv")
