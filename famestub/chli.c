/* The stand-in for FAME's C interface library. A program linked against
   FAME's interface still starts where FAME is not installed; each call then
   fails with status 513, which FAME itself never gives. cfmini, the first call
   of every FAME use, also says that the library is missing. Nothing but the
   status is touched: no state, no files. */
#include <stdio.h>

/* Keeps the entry points visible to the dynamic linker even when the library is compiled with
   hidden visibility as the default. */
#define CHLI_EXPORT __attribute__((visibility("default")))
/* The one status every call returns, so a caller that checks for success takes its error path at
   the first call. */
#define CHLI_MISSING 513

/* The alert goes to stderr and so stays out of the program's regular output. The status pointer is
   written without a check, here and in the functions below, so it must point to a valid int. */
CHLI_EXPORT void cfmini(int *status) {
  fputs("Alert: FAME CHLI.DLL missing\n", stderr);
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmfin(int *status) { *status = CHLI_MISSING; }

/* The casts to void mark the parameters as unused without a compiler warning. dbkey is not set, so
   a caller must look at the status before using the key. */
CHLI_EXPORT void cfmopwk(int *status, int *dbkey) {
  (void)dbkey;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmfame(int *status, char *command) {
  (void)command;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmopdb(int *status, int *dbkey, char *name, int mode) {
  (void)dbkey, (void)name, (void)mode;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmcldb(int *status, int dbkey) {
  (void)dbkey;
  *status = CHLI_MISSING;
}

/* The two lengths stay as the caller left them; they must not be used to size buffers after the
   failed call. */
CHLI_EXPORT void cfmdlen(int *status, int dbkey, char *objnam, int *deslen, int *doclen) {
  (void)dbkey, (void)objnam, (void)deslen, (void)doclen;
  *status = CHLI_MISSING;
}

/* None of the results is filled in, and desc and doc do not even get a terminating NUL, so after
   this call they hold whatever was in them before. */
CHLI_EXPORT void cfmwhat(int *status, int dbkey, char *objnam, int *class_, int *type, int *freq, int *basis,
                         int *observ, int *fyear, int *fprd, int *lyear, int *lprd, int *cyear, int *cmonth,
                         int *cday, int *myear, int *mmonth, int *mday, char *desc, char *doc) {
  (void)dbkey, (void)objnam, (void)class_, (void)type, (void)freq, (void)basis, (void)observ, (void)fyear;
  (void)fprd, (void)lyear, (void)lprd, (void)cyear, (void)cmonth, (void)cday, (void)myear, (void)mmonth;
  (void)mday, (void)desc, (void)doc;
  *status = CHLI_MISSING;
}

/* range and numobs are not computed. Passing the unset range on to cfmrrng_f or cfmwrng_f does no
   harm here, since neither reads it. */
CHLI_EXPORT void cfmsrng(int *status, int freq, int *syear, int *sprd, int *eyear, int *eprd, int *range,
                         int *numobs) {
  (void)freq, (void)syear, (void)sprd, (void)eyear, (void)eprd, (void)range, (void)numobs;
  *status = CHLI_MISSING;
}

/* valary is not filled, not even with missing values: a caller that ignored the status would take
   its old contents for data. */
CHLI_EXPORT void cfmrrng_f(int *status, int dbkey, char *objnam, int *range, void *valary, int tmiss,
                           void *mistt) {
  (void)dbkey, (void)objnam, (void)range, (void)valary, (void)tmiss, (void)mistt;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmosiz(int *status, int dbkey, char *objnam, int *class_, int *type, int *freq, int *fyear,
                         int *fprd, int *lyear, int *lprd) {
  (void)dbkey, (void)objnam, (void)class_, (void)type, (void)freq, (void)fyear, (void)fprd, (void)lyear;
  (void)lprd;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmdlob(int *status, int dbkey, char *objnam) {
  (void)dbkey, (void)objnam;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmnwob(int *status, int dbkey, char *objnam, int class_, int freq, int type, int basis,
                         int observ) {
  (void)dbkey, (void)objnam, (void)class_, (void)freq, (void)type, (void)basis, (void)observ;
  *status = CHLI_MISSING;
}

/* The values are dropped, and the status is the sole sign that nothing was stored. */
CHLI_EXPORT void cfmwrng_f(int *status, int dbkey, char *objnam, int *range, void *valary, int tmiss,
                           void *mistt) {
  (void)dbkey, (void)objnam, (void)range, (void)valary, (void)tmiss, (void)mistt;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmsdes(int *status, int dbkey, char *objnam, char *desc) {
  (void)dbkey, (void)objnam, (void)desc;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmsdoc(int *status, int dbkey, char *objnam, char *doc) {
  (void)dbkey, (void)objnam, (void)doc;
  *status = CHLI_MISSING;
}

/* The date and frequency calls fail like the database calls, although they take no database key;
   freq stays unset. */
CHLI_EXPORT void cfmpfrq(int *status, int *freq, int base, int nunits, int year, int month) {
  (void)freq, (void)base, (void)nunits, (void)year, (void)month;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmddat(int *status, int freq, int *date, int year, int month, int day) {
  (void)freq, (void)date, (void)year, (void)month, (void)day;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmdatp(int *status, int freq, int date, int *year, int *period) {
  (void)freq, (void)date, (void)year, (void)period;
  *status = CHLI_MISSING;
}

CHLI_EXPORT void cfmpdat(int *status, int freq, int *date, int year, int period) {
  (void)freq, (void)date, (void)year, (void)period;
  *status = CHLI_MISSING;
}

/* As in cfmdatp, the calendar parts are left untouched, so a caller needs its own fallback for
   dates. */
CHLI_EXPORT void cfmdatd(int *status, int freq, int date, int *year, int *month, int *day) {
  (void)freq, (void)date, (void)year, (void)month, (void)day;
  *status = CHLI_MISSING;
}

/* Exported for programs that link them; this program never calls them, and
   they take the status alone. */
CHLI_EXPORT void cfmdes(int *status) { *status = CHLI_MISSING; }
/* C symbols carry no parameter types, so a program that declares this function with more arguments
   still links. The status comes first in the argument list, as in the full signatures above. */
CHLI_EXPORT void cfmufrq(int *status) { *status = CHLI_MISSING; }
CHLI_EXPORT void cfmwrng(int *status) { *status = CHLI_MISSING; }
