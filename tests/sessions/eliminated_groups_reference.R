# Reference numbers for the session tests of groups the load eliminates
# (eliminated_groups_session_test.cpp).
#
#   Rscript tests/sessions/eliminated_groups_reference.R --make-data   # writes data/qap_groups_elim.dat
#   Rscript tests/sessions/eliminated_groups_reference.R               # prints the reference numbers
#
# CI never runs this script: its numbers are committed in the test file, each
# beside the R call that gave it. The fixture is data/qap_groups.dat (groups
# 1, 2 and 3) followed by a group 4 of 6 persons whose record of the pair
# (27, 26) is missing: 29 records where a group of 6 has 30, so the load asks
# whether to make it square, and Enter (no) eliminates it. Its values pull
# every model another way, so that an analysis that took its records would
# not give R's numbers over the usable groups.
#
# The usable groups are found here as the load's rule says, not from the
# program: a group is usable when it holds n(n-1) records for its n persons
# and n is at most 120. Each model is fitted once over the usable groups (what
# the program must print) and once over every group (what it printed while it
# took the eliminated group's records).

suppressPackageStartupMessages(library(MASS))

args <- commandArgs(trailingOnly = FALSE)
script_dir <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
base_file <- file.path(script_dir, "data", "qap_groups.dat")
data_file <- file.path(script_dir, "data", "qap_groups_elim.dat")
MISS <- -99

make_data <- function() {
  set.seed(20261214)
  p <- 22:27
  pr <- expand.grid(alter = p, ego = p)
  pr <- pr[pr$ego != pr$alter, c("ego", "alter")]
  pr <- pr[!(pr$ego == 27 & pr$alter == 26), ]
  n <- nrow(pr)
  x1 <- round(rnorm(n, 0, 1.5), 2)
  x2 <- rbinom(n, 1, 0.5)
  x3 <- sample(0:2, n, replace = TRUE)
  score <- round(12 - 3 * x1 - 2 * x2 + rnorm(n, 0, 0.5), 3)
  tie <- as.integer(x1 < 0)
  count <- rpois(n, 25 + 5 * (x1 < 0))
  advice <- 1 - x2
  liking <- round(-2 * x1 + rnorm(n), 3)
  expo <- round(runif(n, -0.5, 1), 3)
  wt <- sample(1:3, n, replace = TRUE)
  fmt <- function(v) format(v, trim = TRUE, scientific = FALSE, drop0trailing = TRUE)
  body <- paste(4, pr$ego, pr$alter, fmt(score), tie, count, fmt(x1), x2, x3, advice, fmt(liking), fmt(expo), wt)
  writeLines(c(readLines(base_file), body), data_file)
}

if ("--make-data" %in% commandArgs(trailingOnly = TRUE)) {
  make_data()
  cat("wrote", data_file, "\n")
  quit(save = "no")
}

raw <- readLines(data_file)
ALL <- read.table(text = raw[-(1:2)], col.names = strsplit(raw[2], " ")[[1]])
usable <- function(g) {
  r <- ALL[ALL$Group == g, ]
  n <- length(unique(c(r$Ego, r$Alter)))
  nrow(r) == n * (n - 1) && n <= 120
}
USABLE <- Filter(usable, unique(ALL$Group))
cat("usable groups:", USABLE, "\n")

present <- function(v) v != MISS

report <- function(D, label) {
  cat("\n=====", label, "(", nrow(D), "records )\n")
  rev_of <- match(paste(D$Alter, D$Ego), paste(D$Ego, D$Alter))
  design <- function(dv, ivs, rev = character(0)) {
    X <- sapply(ivs, function(v) if (v %in% rev) D[[v]][rev_of] else D[[v]])
    y <- D[[dv]]
    ok <- present(y) & apply(X != MISS & !is.na(X), 1, all)
    list(X = cbind(X[ok, , drop = FALSE], constant = 1), y = y[ok], ok = ok)
  }
  out <- function(title, call, b, n) {
    cat("\n==", title, "\n   R:", call, "\n")
    cat(sprintf("   %-9s %14.8f\n", names(b), b), sep = "")
    cat("   Valid N:", n, "\n")
  }
  d <- design("SCORE", c("X1", "X2", "X3"), rev = "X3")
  out("R: SCORE ~ X1 X2 X3*", "lm.fit(cbind(X1, X2, X3[rev], 1), SCORE)", lm.fit(d$X, d$y)$coefficients, sum(d$ok))
  d <- design("TIE", c("X1", "X2"))
  out("L: TIE ~ X1 X2", "glm.fit(cbind(X1, X2, 1), TIE, family = binomial())",
      glm.fit(d$X, d$y, family = binomial())$coefficients, sum(d$ok))
  out("P: TIE ~ X1 X2", "glm.fit(cbind(X1, X2, 1), TIE, family = binomial(link = 'probit'))",
      glm.fit(d$X, d$y, family = binomial(link = "probit"))$coefficients, sum(d$ok))
  d <- design("COUNT", c("X1", "X2"))
  out("S: COUNT ~ X1 X2", "glm.fit(cbind(X1, X2, 1), COUNT, family = poisson())",
      glm.fit(d$X, d$y, family = poisson())$coefficients, sum(d$ok))
  out("B: COUNT ~ X1 X2, shape 1", "glm.fit(cbind(X1, X2, 1), COUNT, family = negative.binomial(1))",
      glm.fit(d$X, d$y, family = negative.binomial(1))$coefficients, sum(d$ok))
  f <- glm.nb(d$y ~ d$X - 1)
  out("N: COUNT ~ X1 X2", "glm.nb(COUNT ~ X1 + X2); last: -log(theta)", c(coef(f), lnalpha = -log(f$theta)),
      sum(d$ok))
  pairs <- function(vars, stat) {
    for (j in 1:(length(vars) - 1)) for (k in (j + 1):length(vars)) {
      x <- D[[vars[j]]]
      y <- D[[vars[k]]]
      ok <- present(x) & present(y)
      cat(sprintf("   %-6s %-6s %14.8f\n", vars[j], vars[k], stat(x[ok], y[ok])))
    }
  }
  cat("\n== C: correlations, R: cor(x_j, x_k) over the rows where both are present\n")
  pairs(c("SCORE", "X1", "LIKING"), cor)
  cat("\n== I, P: Pearson chi-square, R: chisq.test(table(x_j, x_k), correct = FALSE)$statistic\n")
  pairs(c("TIE", "X3", "ADVICE"), function(x, y) unname(suppressWarnings(chisq.test(table(x, y), correct = FALSE))$statistic))
  cat("\n== O: log odds ratios, R: log(n11 n00 / (n01 n10) + 1e-8)\n")
  pairs(c("TIE", "X2", "ADVICE"), function(x, y) { O <- table(x, y); log(O[2, 2] * O[1, 1] / (O[1, 2] * O[2, 1]) + 1e-8) })
  s <- D$SCORE[present(D$SCORE)]
  cat("\n== DESCRIBE M of SCORE, R: length, mean, sd\n")
  cat(sprintf("   n %d  mean %.8f  sd %.8f\n", length(s), mean(s), sd(s)))
  d <- design("SCORE", c("X1", "X2"))
  cat("\n== W: SCORE ~ X1 X2 rows:", sum(d$ok), "\n")
}

report(ALL[ALL$Group %in% USABLE, ], "usable groups")
# The test's file of a group that comes back: this fixture's groups 1 to 3,
# then group 1's first record once more, then group 4. Group 1's records are
# gathered: with the record twice it holds one more record than its pairs and
# is eliminated; group 4 is short and not made square; groups 2 and 3 are
# usable.
report(ALL[ALL$Group %in% c(2, 3), ], "groups 2 and 3 (the file where group 1 comes back)")
report(ALL, "every group (what must NOT be printed)")
