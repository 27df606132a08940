# Reference numbers for the QAP session tests (qap_session_test.cpp).
#
#   Rscript tests/sessions/qap_reference.R --make-data   # writes data/qap_groups.dat
#   Rscript tests/sessions/qap_reference.R               # prints the reference numbers
#
# CI never runs this script: its output is committed in the test file, each
# number beside the R call that gave it. The script is worked out from what a
# QAP analysis does, not from the program's output:
# - the records of the three groups are the rows; a record enters a model when
#   its dependent variable and every chosen independent variable (taken from
#   the reverse record where the variable is reversed) are present (-99 is the
#   missing code); the constant is the last design column, after the
#   independent variables in variable order, and group dummies follow it (the
#   last group is the reference);
# - a permutation relabels the persons of each group at random; the record of
#   the pair (i, j) then takes the dependent value of the pair (p(i), p(j)),
#   and the design is built again from those values, so a missing dependent
#   value travels with its pair and the rows change from one permutation to
#   the next;
# - coefficient k counts when its permuted estimate lies strictly beyond the
#   observed one: above it when the observed estimate is positive, below it
#   otherwise, in absolute value for a two-tailed test; a failed fit is not
#   counted; the p-value is the share of counted permutations;
# - the association models compare variable j on the records with variable k
#   on the permuted records (pairwise deletion).
# Each p-value comes from 10000 permutations with a fixed seed.

suppressPackageStartupMessages(library(MASS))

args <- commandArgs(trailingOnly = FALSE)
script_dir <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
data_file <- file.path(script_dir, "data", "qap_groups.dat")
MISS <- -99
NPERM <- as.integer(Sys.getenv("QAP_NPERM", "10000"))

# ---------------------------------------------------------------------------
# The fixture: groups 1, 2, 3 of 6, 7 and 8 persons (identifiers 1-6, 7-13,
# 14-21), every ordered pair once, ego by ego with alters ascending.
make_data <- function() {
  set.seed(20261212)
  sizes <- c(6, 7, 8)
  first <- cumsum(c(1, sizes))[1:3]
  recs <- do.call(rbind, lapply(1:3, function(g) {
    p <- first[g]:(first[g] + sizes[g] - 1)
    pr <- expand.grid(alter = p, ego = p)
    pr <- pr[pr$ego != pr$alter, c("ego", "alter")]
    data.frame(group = g, ego = pr$ego, alter = pr$alter)
  }))
  n <- nrow(recs)
  sender <- rnorm(21, 0, 0.8)      # person effects give the dyads structure
  receiver <- rnorm(21, 0, 0.5)
  s <- sender[recs$ego]
  r <- receiver[recs$alter]
  x1 <- round(rnorm(n) + 0.6 * s, 2)
  x2 <- rbinom(n, 1, plogis(-0.4 + r))
  x3 <- sample(0:2, n, replace = TRUE, prob = c(0.35, 0.4, 0.25))
  rev_of <- match(paste(recs$alter, recs$ego), paste(recs$ego, recs$alter))
  advice <- rbinom(n, 1, plogis(-0.3 + 0.9 * x2 + r))
  liking <- round(0.5 * x1 + 0.4 * x2 + r + rnorm(n, 0, 0.8), 3)
  expo <- round(runif(n, -0.5, 1), 3)
  wt <- sample(1:3, n, replace = TRUE)
  score <- round(1 + 0.7 * x1 + 0.5 * x2 + 0.3 * x3[rev_of] + s + rnorm(n, 0, 1), 3)
  tie <- rbinom(n, 1, plogis(-0.5 + 0.9 * x1 + 0.8 * x2 + s))
  count <- rnegbin(n, mu = exp(0.1 + 0.35 * x1 + 0.5 * x2 + expo + 0.5 * s), theta = 2)
  blank <- function(v, k) { v[sample.int(n, k)] <- MISS; v }
  vars <- data.frame(SCORE = blank(score, 11), TIE = blank(tie, 8), COUNT = blank(count, 9),
                     X1 = blank(x1, 7), X2 = x2, X3 = blank(x3, 5), ADVICE = blank(advice, 6),
                     LIKING = liking, EXPO = expo, WT = wt)
  lines <- c(sprintf("$NVAR:%3d", ncol(vars)),
             paste(c("Group", "Ego", "Alter", names(vars)), collapse = " "))
  fmt <- function(v) ifelse(v == MISS, "-99", format(v, trim = TRUE, scientific = FALSE, drop0trailing = TRUE))
  body <- do.call(paste, c(list(recs$group, recs$ego, recs$alter), lapply(vars, fmt)))
  writeLines(c(lines, body), data_file)
}

if ("--make-data" %in% commandArgs(trailingOnly = TRUE)) {
  make_data()
  cat("wrote", data_file, "\n")
  quit(save = "no")
}

# ---------------------------------------------------------------------------
# The data as the program reads it.
raw <- readLines(data_file)
D <- read.table(text = raw[-(1:2)], col.names = strsplit(raw[2], " ")[[1]])
N <- nrow(D)
VARS <- names(D)[-(1:3)]
REV <- match(paste(D$Alter, D$Ego), paste(D$Ego, D$Alter))   # record of the reverse pair
REC <- matrix(NA_integer_, 21, 21)
REC[cbind(D$Ego, D$Alter)] <- seq_len(N)
PERSONS <- lapply(1:3, function(g) sort(unique(D$Ego[D$Group == g])))

# One permutation: the record of each pair's relabelled pair.
perm_key <- function() {
  p <- integer(21)
  for (g in 1:3) { q <- PERSONS[[g]]; p[q] <- q[sample.int(length(q))] }
  REC[cbind(p[D$Ego], p[D$Alter])]
}

present <- function(v) v != MISS

# Counting: B observed estimates, TT one row of permuted estimates per
# permutation (NA: not counted).
pvalues <- function(B, TT, two_tail = FALSE) {
  a <- B
  t <- TT
  if (two_tail) { a <- abs(a); t <- abs(t) }
  beyond <- t
  for (k in seq_along(a)) beyond[, k] <- if (a[k] > 0) t[, k] > a[k] else t[, k] < a[k]
  colSums(beyond, na.rm = TRUE) / colSums(!is.na(t))
}

# ---------------------------------------------------------------------------
# Models with a dependent variable: the design of the dependent values y.
design <- function(y, ivs, rev = character(0), offset = NULL, weights = NULL, fe = FALSE) {
  cols <- lapply(ivs, function(v) if (v %in% rev) D[[v]][REV] else D[[v]])
  X <- do.call(cbind, cols)
  ok <- present(y) & apply(X != MISS, 1, all)
  X <- cbind(X[ok, , drop = FALSE], 1)
  colnames(X) <- c(ivs, "constant")
  if (fe) {
    g <- D$Group[ok]
    X <- cbind(X, g1 = as.numeric(g == 1), g2 = as.numeric(g == 2))
  }
  list(X = X, y = y[ok], off = if (is.null(offset)) NULL else D[[offset]][ok],
       w = if (is.null(weights)) NULL else D[[weights]][ok], n = sum(ok))
}

fit_ols <- function(d) {
  f <- lm.fit(d$X, d$y)
  if (f$rank < ncol(d$X)) return(rep(NA, ncol(d$X)))
  f$coefficients
}
fit_glm <- function(family) function(d) {
  f <- suppressWarnings(glm.fit(d$X, d$y, family = family, offset = d$off,
                                weights = if (is.null(d$w)) rep(1, length(d$y)) else d$w))
  if (!f$converged) return(rep(NA, ncol(d$X)))
  f$coefficients
}
fit_nb <- function(d) {
  X <- d$X
  y <- d$y
  off <- if (is.null(d$off)) rep(0, length(y)) else d$off
  f <- tryCatch(suppressWarnings(glm.nb(y ~ X - 1 + offset(off))), error = function(e) NULL)
  if (is.null(f) || !f$converged) return(rep(NA, ncol(X) + 1))
  c(unname(coef(f)), -log(f$theta))   # last: ln alpha, alpha = 1/theta
}

# Observed fit, then NPERM permutations of the dependent variable.
dv_test <- function(seed, dv, ivs, fit, dsp = NULL, ...) {
  y <- D[[dv]]
  opts <- list(...)   # (replicate's expression cannot see the dots)
  build <- function(yy) do.call(design, c(list(yy, ivs), opts))
  d0 <- build(y)
  B <- fit(d0)
  set.seed(seed)
  if (is.null(dsp)) {
    TT <- t(replicate(NPERM, fit(build(y[perm_key()]))))
  } else {
    # Double semi-partialling: the pivotal variable's residual on the other
    # columns (constant included) is fitted once on the observed rows and kept
    # by record; each permutation moves the residuals, the dependent variable
    # stays as observed.
    stopifnot(d0$n == N)   # every record in the design: residuals by record
    j <- match(dsp, colnames(d0$X))
    res <- lm.fit(d0$X[, -j, drop = FALSE], d0$X[, j])$residuals
    TT <- t(replicate(NPERM, {
      d <- d0
      d$X[, j] <- res[perm_key()]
      fit(d)
    }))
  }
  list(B = B, TT = TT, n = d0$n, d0 = d0)
}

# ---------------------------------------------------------------------------
# Association models: variable j on the records against variable k on the
# permuted records, rows where both are present.
pair_stats <- function(vars, stat, key = seq_len(N)) {
  out <- c()
  for (j in 1:(length(vars) - 1)) for (k in (j + 1):length(vars)) {
    x <- D[[vars[j]]]
    y <- D[[vars[k]]][key]
    ok <- present(x) & present(y)
    out <- c(out, stat(x[ok], y[ok], vars[j], vars[k]))
  }
  out
}
cats <- function(v) { x <- trunc(D[[v]][present(D[[v]])]); min(99999, min(x)):max(0, max(x)) }
table_of <- function(x, y, vj, vk) table(factor(trunc(x), levels = cats(vj)), factor(trunc(y), levels = cats(vk)))
stat_corr <- function(x, y, vj, vk) cor(x, y)
stat_pearson <- function(x, y, vj, vk) unname(suppressWarnings(chisq.test(table_of(x, y, vj, vk), correct = FALSE))$statistic)
stat_lr <- function(x, y, vj, vk) {
  O <- table_of(x, y, vj, vk)
  E <- suppressWarnings(chisq.test(O, correct = FALSE))$expected
  2 * sum(ifelse(O > 0, O * log(O / E), 0))
}
stat_logodds <- function(x, y, vj, vk) {
  O <- table_of(x, y, vj, vk)
  log(O[2, 2] * O[1, 1] / (O[1, 2] * O[2, 1]) + 9.99999993922529e-9)
}
assoc_test <- function(seed, vars, stat) {
  B <- pair_stats(vars, stat)
  set.seed(seed)
  TT <- t(replicate(NPERM, pair_stats(vars, stat, perm_key())))
  list(B = B, TT = TT)
}

# ---------------------------------------------------------------------------
show <- function(title, call, labels, B, p, extra = NULL) {
  cat("\n==", title, "\n   R:", call, "\n")
  for (k in seq_along(labels)) {
    cat(sprintf("   %-13s estimate %13.8f   p %.4f%s\n", labels[k], B[k], p[k],
                if (is.null(extra)) "" else sprintf("   %s", extra[k])))
  }
}

# OLS, fixed rule (and the same permutations counted two-tailed).
ols <- dv_test(101, "SCORE", c("X1", "X2", "X3"), fit_ols, rev = "X3")
show("OLS SCORE ~ X1 + X2 + X3* (X3 from the reverse record)",
     "lm.fit(cbind(X1, X2, X3[rev], 1), SCORE); rows: SCORE, X1, X2, X3[rev] present",
     c("X1", "X2", "X3*", "constant"), ols$B, pvalues(ols$B, ols$TT))
cat("   Valid N:", ols$n, "\n")
show("OLS, two-tailed", "same permutations, |t| > |B|", c("X1", "X2", "X3*", "constant"), ols$B,
     pvalues(ols$B, ols$TT, two_tail = TRUE))

# Monte Carlo on the OLS design with all four estimates set to 0 (the answer
# 4 to "Current number of independent variables: "): a permutation counts for
# coefficient k when its estimate lies below 0. Per trial of n permutations it
# counts with probability q(k); the trial's p-value is below .05 when fewer
# than 0.05 n permutations count (n = 90: at most 4).
mc_n <- 90
mc_trials <- 40
Bmc <- rep(0, length(ols$B))
q <- pvalues(Bmc, ols$TT)
below <- function(q) pbinom(ceiling(0.05 * mc_n) - 1, mc_n, pmin(pmax(q, 0), 1))
se <- sqrt(q * (1 - q) / NPERM)   # q itself is estimated: its range at 4 standard errors
cat("\n== Monte Carlo on the OLS design, B = 0, n =", mc_n, "per trial,", mc_trials, "trials\n")
cat("   R: q = mean(t < 0) over the permutations; P(p<.05) = pbinom(ceiling(0.05*n)-1, n, q),\n")
cat("      and its values at q + 4 se and q - 4 se, se = sqrt(q(1-q)/NPERM)\n")
for (k in seq_along(q)) cat(sprintf("   coef %d  q %.4f  P(p<.05) %.4f  [%.4f, %.4f]\n", k, q[k], below(q[k]),
                                    below(q[k] + 4 * se[k]), below(q[k] - 4 * se[k])))

# Fixed effects: dummies of groups 1 and 2, group 3 the reference.
fe <- dv_test(102, "SCORE", c("X1", "LIKING"), fit_ols, fe = TRUE)
show("OLS with fixed effects SCORE ~ X1 + LIKING + group",
     "lm.fit(cbind(X1, LIKING, 1, group==1, group==2), SCORE)",
     c("X1", "LIKING", "constant", "group 1", "group 2"), fe$B, pvalues(fe$B, fe$TT))
cat("   Valid N:", fe$n, "\n")

# Double semi-partialling: pivot EXPO in LIKING ~ X2 + EXPO (all records present).
dsp <- dv_test(103, "LIKING", c("X2", "EXPO"), fit_ols, dsp = "EXPO")
show("OLS with DSP, pivot EXPO: LIKING ~ X2 + EXPO",
     "lm.fit(cbind(X2, EXPO, 1), LIKING); permuted: EXPO column = residual of lm(EXPO ~ X2) at the permuted record",
     c("X2", "EXPO", "constant"), dsp$B, pvalues(dsp$B, dsp$TT))
cat("   Valid N:", dsp$n, "\n")

# Logit, Poisson, negative binomial.
lgt <- dv_test(104, "TIE", c("X1", "X2"), fit_glm(binomial()))
show("Logit TIE ~ X1 + X2", "glm.fit(cbind(X1, X2, 1), TIE, family = binomial())",
     c("X1", "X2", "constant"), lgt$B, pvalues(lgt$B, lgt$TT))
cat("   Valid N:", lgt$n, "\n")

poi <- dv_test(105, "COUNT", c("X1", "X2"), fit_glm(poisson()))
show("Poisson COUNT ~ X1 + X2", "glm.fit(cbind(X1, X2, 1), COUNT, family = poisson())",
     c("X1", "X2", "constant"), poi$B, pvalues(poi$B, poi$TT))
cat("   Valid N:", poi$n, "\n")

pow <- dv_test(106, "COUNT", c("X1", "X2"), fit_glm(poisson()), offset = "EXPO", weights = "WT")
show("Poisson COUNT ~ X1 + X2, offset EXPO, frequency weights WT",
     "glm.fit(cbind(X1, X2, 1), COUNT, family = poisson(), offset = EXPO, weights = WT)",
     c("X1", "X2", "constant"), pow$B, pvalues(pow$B, pow$TT))
cat("   Valid N:", pow$n, "\n")

nb <- dv_test(107, "COUNT", c("X1", "X2"), fit_nb)
show("Negative binomial COUNT ~ X1 + X2", "glm.nb(COUNT ~ X1 + X2); last: -log(theta) = ln alpha",
     c("X1", "X2", "constant", "ln alpha"), nb$B, pvalues(nb$B, nb$TT))
cat("   Valid N:", nb$n, "  alpha:", exp(nb$B[4]), "\n")

nbo <- dv_test(108, "COUNT", c("X1", "X2"), fit_nb, offset = "EXPO")
show("Negative binomial COUNT ~ X1 + X2 + offset(EXPO)", "glm.nb(COUNT ~ X1 + X2 + offset(EXPO))",
     c("X1", "X2", "constant", "ln alpha"), nbo$B, pvalues(nbo$B, nbo$TT))
cat("   Valid N:", nbo$n, "  alpha:", exp(nbo$B[4]), "\n")

# Association models.
pairs_of <- function(v) { out <- c(); for (j in 1:(length(v) - 1)) for (k in (j + 1):length(v)) out <- c(out, paste(v[j], v[k])); out }
cv <- c("SCORE", "X1", "LIKING", "EXPO")
cr <- assoc_test(201, cv, stat_corr)
show("Correlations (pairwise)", "cor(x_j[rows], x_k[permuted rows]) over rows where both are present",
     pairs_of(cv), cr$B, pvalues(cr$B, cr$TT))
chp <- assoc_test(202, c("TIE", "X3", "ADVICE"), stat_pearson)
show("Pearson chi-square", "chisq.test(table(x_j, x_k), correct = FALSE)$statistic",
     pairs_of(c("TIE", "X3", "ADVICE")), chp$B, pvalues(chp$B, chp$TT))
chl <- assoc_test(203, c("TIE", "X3", "ADVICE"), stat_lr)
show("Likelihood-ratio chi-square", "2 * sum(O * log(O / E)), E = chisq.test(...)$expected",
     pairs_of(c("TIE", "X3", "ADVICE")), chl$B, pvalues(chl$B, chl$TT))
od <- assoc_test(204, c("TIE", "X2", "ADVICE"), stat_logodds)
show("Log odds ratios", "log(n11 * n00 / (n01 * n10) + 1e-8 (single precision))",
     pairs_of(c("TIE", "X2", "ADVICE")), od$B, pvalues(od$B, od$TT))

# WRITE: the rows of SCORE ~ X1 + X2, the response first, then X1, X2, constant.
w <- design(D$SCORE, c("X1", "X2"))
cat("\n== WRITE SCORE ~ X1 + X2:", w$n, "rows; first and last lines:\n")
lines <- apply(cbind(w$y, w$X), 1, function(r) paste(sprintf("%15.5f ", r), collapse = ""))
cat(paste0("   [", head(lines, 3), "]"), sep = "\n")
cat(paste0("   [", tail(lines, 2), "]"), sep = "\n")
# The whole file as expected: one line per row, each value in 15 columns with
# 5 decimals followed by one blank (trailing blanks not kept here).
writeLines(sub(" +$", "", lines), file.path(script_dir, "data", "qap_write_score.txt"))
cat("   written to data/qap_write_score.txt\n")
