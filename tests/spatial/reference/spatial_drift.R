# Networks whose spatial likelihood has no finite minimum, for
# tests/spatial/space_stop_test.cpp. Run: Rscript spatial_drift.R
#
# 1. Dichotomous networks that fall apart: ties only inside groups. For any
#    parameters, every term of a pair inside a group stays as it is when the
#    groups move apart (each as a whole), and every pair between groups is a
#    non-tie whose probability alpha(i) L(a(i) - a(j)) / (1 + (1 + S)^(1/p^2))
#    falls as the distance grows but stays above 0 (alpha is at least its
#    floor 0.001), so its term -log(1 - pr) falls and stays above 0. So the
#    value at any point is above its value with the groups further apart: no
#    point is a minimum. Below, the likelihood along that move (groups at
#    0, t, 2t, ... on the first dimension, persons of a group together, all
#    vertical positions equal, alpha 2 / L(0) so that the ties sit at their
#    bound 1 - 1e-9) falls with t towards the infimum, the ties' bound terms
#    alone, T * -log(1 - 1e-9), which no finite t attains.
# 2. Counts from a lower to a higher number only: each count's term
#    (count / all) log(L(a(i) - a(j)) / (ROW(i) (1 + root))) grows with the
#    vertical gap a(i) - a(j), without end; below, the likelihood with the
#    vertical positions t apart person by person (a(i) = -t i) falls with t.
F9 <- 9.999999717180685e-10      # single-precision 1e-9
AFLOOR <- 0.0010000000474974513  # single-precision 0.001
PMISS <- -99

# log(1 + S), S the sum of |d|^p over the absolute differences AD, from the
# terms' logarithms by log-sum-exp: finite where S passes the largest double.
log1p_sum <- function(ad, p) {
  l <- ifelse(ad > 0, p * log(ad), -Inf)
  m <- max(0, l)
  m + log(exp(-m) + sum(exp(l - m)))
}

dichot <- function(M, a, b, alpha, p, horiz) {
  N <- nrow(M); s <- 0
  for (i in 1:N) for (j in 1:N) {
    if (i == j) next
    m <- M[i, j]; if (!(m %in% c(0, 1, 2))) next
    A <- if (alpha[i] > 0) alpha[i] else AFLOOR
    B <- if (horiz) 1 else 1 / (1 + exp(-(a[i] - a[j])))
    pr <- A * B / (1 + exp(log1p_sum(abs(b[i, ] - b[j, ]), p) / p^2))
    if (pr <= 0) pr <- F9
    if (pr >= 1) pr <- 1 - F9
    s <- s - (if (m == 1) log(pr) else log(1 - pr))
  }
  s
}

# The group networks of the test: sizes, item, dimensions, p (free: its start 2),
# non-ties coded 2, missing cells (ego, alter).
cases <- list(
  list("3 + 3, item 15, 1 dim, p 2", c(3, 3), 15, 1, 2, FALSE, NULL),
  list("3 + 3, item 14, 1 dim, p 2", c(3, 3), 14, 1, 2, FALSE, NULL),
  list("3 + 4, item 15, 1 dim, p free", c(3, 4), 15, 1, 2, FALSE, NULL),
  list("2 + 3 + 2, item 15, 1 dim, p 1", c(2, 3, 2), 15, 1, 1, FALSE, NULL),
  list("4 + 3, item 14, 2 dims, p 2", c(4, 3), 14, 2, 2, FALSE, NULL),
  list("2 + 2 + 2, item 15, 1 dim, p 0.8", c(2, 2, 2), 15, 1, 0.8, FALSE, NULL),
  list("3 + 2, item 14, 1 dim, p free, non-ties coded 2", c(3, 2), 14, 1, 2, TRUE, NULL),
  list("2 + 2 + 3, item 15, 2 dims, p 2, a cell missing", c(2, 2, 3), 15, 2, 2, FALSE, rbind(c(1, 5))),
  list("4 + 1 + 1, item 15, 1 dim, p 2: two isolates", c(4, 1, 1), 15, 1, 2, FALSE, NULL),
  list("3 + 3 + 2, item 14, 1 dim, p 1", c(3, 3, 2), 14, 1, 1, FALSE, NULL))

for (cs in cases) {
  of <- rep(seq_along(cs[[2]]), cs[[2]]); N <- length(of)
  horiz <- cs[[3]] == 15; ndim <- cs[[4]]; p <- cs[[5]]
  M <- outer(of, of, function(x, y) ifelse(x == y, 1, if (cs[[6]]) 2 else 0)); diag(M) <- 0
  if (!is.null(cs[[7]])) for (k in 1:nrow(cs[[7]])) M[cs[[7]][k, 1], cs[[7]][k, 2]] <- PMISS
  infimum <- sum(M == 1) * -log(1 - F9)
  alpha <- rep(2 / (if (horiz) 1 else 0.5), N)
  cat(cs[[1]], ": infimum", format(infimum, digits = 6), "\n")
  last <- Inf
  for (t in 10^(0:8)) {
    b <- matrix(0, N, ndim); b[, 1] <- (of - 1) * t
    v <- dichot(M, rep(1, N), b, alpha, p, horiz)
    stopifnot(v < last, v > infimum)
    last <- v
    cat(sprintf("  t = %-6g  %.10g\n", t, v))
  }
}

counts <- function(M, a, p) {
  N <- nrow(M); row <- sapply(1:N, function(i) sum(M[i, M[i, ] != PMISS])); all <- sum(row); s <- 0
  for (i in 1:N) for (j in 1:N) {
    if (i == j || M[i, j] == PMISS) next
    pr <- 1 / (1 + exp(-(a[i] - a[j]))) / (row[i] * (1 + 1^(1 / p^2)))  # all persons at one horizontal place
    if (pr <= 0) pr <- F9
    if (pr >= 1) pr <- 1 - F9
    s <- s - M[i, j] / all * log(pr)
  }
  s
}
# ordered_counts(N, base, 0) of the test, the diagonal left out.
for (N in c(12, 20)) for (base in c(1, 2000)) {
  M <- outer(1:N, 1:N, function(i, j) ifelse(j > i, base + (7 * i + 3 * j) %% 5, 0)); diag(M) <- base
  cat(sprintf("counts in a strict order, %d persons, about %d:\n", N, base))
  last <- Inf
  for (t in c(0.5, 1, 2, 4, 8, 16)) {
    v <- counts(M, -t * (1:N), 2)
    stopifnot(v < last)
    last <- v
    cat(sprintf("  gap %-4g (span %g)  %.10g\n", t, t * (N - 1), v))
  }
}
