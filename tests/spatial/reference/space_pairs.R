# Independent values for tests/spatial/space_pairs_test.cpp: the terms of the
# dichotomous spatial model that hold one person (the scored pairs of its row
# and of its column), and the change of minus the log-likelihood when that
# person moves, at person arrays given whole (person 1 anywhere). The model
# is negll's of tests/sessions/reference/spatial_dichotomous_optim.R, with
# DELTA on a fitted diagonal, log(1 + S) formed by log-sum-exp. Run:
# Rscript space_pairs.R
F9 <- 9.999999717180685e-10        # the probability bound (single-precision 1e-9)
AFLOOR <- 0.0010000000474974513    # the alpha floor (single-precision 0.001)

# The probability of a tie i -> j, before the bounds when RAW.
tie <- function(x, i, j, raw = FALSE) {
  A <- if (x$alpha[i] > 0) x$alpha[i] else AFLOOR
  B <- if (x$horiz) 1 else plogis(x$a[i] - x$a[j])
  # log(1 + S) from the terms' logarithms (log-sum-exp): S may pass the largest double.
  l <- ifelse(abs(x$b[i, ] - x$b[j, ]) > 0, x$p * log(abs(x$b[i, ] - x$b[j, ])), -Inf)
  m <- max(0, l)
  pr <- A * B / (1 + exp((m + log(exp(-m) + sum(exp(l - m)))) / x$p^2))
  if (i == j && !x$quasi) pr <- pr * x$delta
  if (raw) return(pr)
  if (pr <= 0) pr <- F9
  if (pr >= 1) pr <- 1 - F9
  pr
}
scored <- function(x, i, j) (i != j || !x$quasi) && x$M[i, j] %in% c(0, 1, 2)
term <- function(x, i, j) {
  pr <- tie(x, i, j)
  -(if (x$M[i, j] == 1) log(pr) else log(1 - pr))
}
negll <- function(x) {
  N <- nrow(x$M); s <- 0
  for (i in 1:N) for (j in 1:N) if (scored(x, i, j)) s <- s + term(x, i, j)
  s
}
person <- function(x, I) {
  N <- nrow(x$M); s <- 0
  for (j in 1:N) {
    if (scored(x, I, j)) s <- s + term(x, I, j)
    if (j != I && scored(x, j, I)) s <- s + term(x, j, I)
  }
  s
}

X <- -99
cases <- list(
  list(name = "item 14, 1 dim, p 2, diagonal excluded, a missing cell",
       M = matrix(c(0, 1, 0, 1, 1,
                    1, 0, 1, X, 0,
                    0, 1, 0, 2, 1,
                    1, 0, 0, 0, 1,
                    0, 0, 1, 1, 0), 5, 5, byrow = TRUE),
       horiz = FALSE, quasi = TRUE, p = 2, delta = 1,
       a = c(1, 0.4, 2.3, -0.7, 1.6), b = matrix(c(1, 0.2, 1.8, 2.5, -0.4), 5, 1),
       alpha = c(0.9, 1.4, 0.6, 1.1, 0.75),
       I = 3, a_to = 2.9, b_to = c(1.1), alpha_to = 0.6),
  list(name = "item 15, 2 dims, p 0.8, diagonal fitted, a coordinate shared",
       M = matrix(c(1, 1, 0, 1, 0,
                    0, 0, 1, 1, 1,
                    1, 1, 0, 0, 1,
                    1, 0, 2, 1, 0,
                    0, 1, 1, 0, 0), 5, 5, byrow = TRUE),
       horiz = TRUE, quasi = FALSE, p = 0.8, delta = 0.7,
       a = rep(0, 5), b = matrix(c(1, 0.3, 2.2, 1.5, -0.6,
                                   1, 1.7, 0.4, -0.9, 2.1), 5, 2),
       alpha = c(0.5, 0.8, 1.2, 0.4, 0.95),
       I = 4, a_to = 0, b_to = c(1.0, 0.1), alpha_to = 0.65),
  list(name = "item 14, 2 dims, p 1.5, an alpha floored, probabilities bounded",
       M = matrix(c(0, 1, 0, 0, 1,
                    1, 0, 1, 0, 0,
                    0, 0, 0, 1, 1,
                    1, 1, 0, 0, 0,
                    0, 1, 0, 1, 0), 5, 5, byrow = TRUE),
       horiz = FALSE, quasi = TRUE, p = 1.5, delta = 1,
       a = c(1, -0.5, 0.2, -1.1, 8.0), b = matrix(c(1, 0.6, 1.3, 0.2, 1.1,
                                                  1, 1.4, 0.5, 0.9, 1.05), 5, 2),
       alpha = c(0.8, -0.3, 1.1, 0.7, 6.0),
       I = 5, a_to = 9.5, b_to = c(0.95, 1.2), alpha_to = 4.5),
  list(name = "item 14, 2 dims, p 90, persons thousands apart, distance sums past the largest double",
       M = matrix(c(0, 1, 0, 0, 1,
                    1, 0, 1, 0, 0,
                    0, 1, 0, 1, 0,
                    0, 0, 1, 0, 1,
                    1, 0, 0, 1, 0), 5, 5, byrow = TRUE),
       horiz = FALSE, quasi = TRUE, p = 90, delta = 1,
       a = c(1, 0.5, -0.3, 1.2, 0.1), b = matrix(c(1, 3000, -2000, 500, 9000,
                                                 1, 200, 1500, -4000, 10), 5, 2),
       alpha = c(0.9, 1.3, 0.7, 1.1, 0.8),
       I = 4, a_to = 0.6, b_to = c(8000, -4000), alpha_to = 1.2))

for (x in cases) {
  y <- x
  y$a[x$I] <- x$a_to; y$b[x$I, ] <- x$b_to; y$alpha[x$I] <- x$alpha_to
  N <- nrow(x$M)
  bounded <- 0
  for (i in 1:N) for (j in 1:N) if (scored(x, i, j) && tie(x, i, j, TRUE) >= 1) bounded <- bounded + 1
  cat(x$name, "\n")
  cat(sprintf("  person %d: terms %.17g -> %.17g, objective %.17g -> %.17g, change %.17g (%d bounded)\n",
              x$I, person(x, x$I), person(y, x$I), negll(x), negll(y), negll(y) - negll(x), bounded))
  cat(sprintf("  tie %d -> 2 over alpha: %.17g\n", x$I, tie(x, x$I, 2, TRUE) / x$alpha[x$I]))
}
