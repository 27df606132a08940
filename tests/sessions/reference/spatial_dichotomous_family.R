# Reference values for the families of generated dichotomous networks of
# tests/spatial/space_family_test.cpp (SpatialFamily): three families of
# twelve networks each, of 6 to 40 persons, drawn from the spatial influence model
# itself, a few cells missing (code -99), each family written as four data
# files (one per item and p setting) into tests/sessions/data/; then minus
# the log-likelihood (dichotomous version, diagonal excluded, one alpha per
# row) minimised by optim from 25 starts (family A) or 20 (families B, C) each
# (the generating values and random ones), BFGS then Nelder-Mead then BFGS,
# all with the analytic gradient below; the best end is kept. Also the null
# model (one tie probability for every scored pair).
# Run once: Rscript spatial_dichotomous_family.R A (B, C) for a whole
# family, or with the case numbers to run (e.g. A 1 5 9), from this folder.
F9 <- 9.999999717180685e-10        # the probability bound (single-precision 1e-9)
AFLOOR <- 0.0010000000474974513    # the alpha floor (single-precision 0.001)

args <- commandArgs(trailingOnly = TRUE)
family <- if (length(args) > 0) args[1] else "A"
# Each family: its sizes, the seeds of its draws and of optim's random
# starts, the number of starts, and the prefix of its data files.
fam <- list(
  A = list(N = c(6, 20, 30, 10, 15, 40, 10, 15, 40, 6, 20, 30), draw = 4100, starts = 5200, nstarts = 25,
           prefix = "fam"),
  B = list(N = c(8, 25, 35, 12, 20, 40, 15, 10, 30, 8, 25, 40), draw = 4700, starts = 5700, nstarts = 20,
           prefix = "famb"),
  C = list(N = c(12, 30, 18, 25, 9, 35, 22, 28, 12, 16, 35, 20), draw = 5300, starts = 6300, nstarts = 20,
           prefix = "famc"))[[family]]

# The cases: data file, group, persons, item, dimensions, p (NA: free, start 2).
cases <- data.frame(
  file  = paste0(fam$prefix, c("14fix", "14fix", "14fix", "14free", "14free", "14free",
                               "15fix", "15fix", "15fix", "15free", "15free", "15free")),
  group = c(1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3),
  N     = fam$N,
  item  = c(14, 14, 14, 14, 14, 14, 15, 15, 15, 15, 15, 15),
  ndim  = c(1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2),
  pfix  = c(2, 2, 2, NA, NA, NA, 2, 2, 2, NA, NA, NA),
  stringsAsFactors = FALSE)

# The model's pieces at a parameter vector: person arrays in the packed order
# a(2..N) (item 14 only), b(2..N, d) for each dimension, alpha(1..N), p (free only).
unpack <- function(par, N, horiz, ndim, pfix) {
  k <- 0
  take <- function(n) { v <- par[(k + 1):(k + n)]; k <<- k + n; v }
  a <- if (!horiz) c(1, take(N - 1)) else rep(0, N)
  b <- matrix(1, N, ndim)
  for (d in 1:ndim) b[2:N, d] <- take(N - 1)
  alpha <- take(N)
  p <- if (is.na(pfix)) take(1) else pfix
  list(a = a, b = b, alpha = alpha, p = p)
}

# Tie probability of every pair before the bounds: A L(a_i - a_j) / (1 + (1 + S)^(1/p^2)),
# S the sum over dimensions of |b_i - b_j|^p. log(1 + S) is formed from the
# terms' logarithms by log-sum-exp, so that it is finite where S itself passes
# the largest double (large p, persons far apart).
log1p_sum <- function(absd, p) {
  l <- lapply(absd, function(a) ifelse(a > 0, p * log(a), -Inf))
  m <- Reduce(pmax, l, 0 * absd[[1]])
  s <- exp(-m)
  for (x in l) s <- s + exp(x - m)
  m + log(s)
}

pieces <- function(m, N, ndim) {
  p <- m$p
  absd <- list()
  for (d in 1:ndim) absd[[d]] <- abs(outer(m$b[, d], m$b[, d], "-"))
  L <- log1p_sum(absd, p)
  A <- ifelse(m$alpha > 0, m$alpha, AFLOOR)
  B <- plogis(outer(m$a, m$a, "-"))
  w <- exp(L / p^2)
  list(L = L, absd = absd, A = A, B = B, w = w, pr = A * B / (1 + w))
}

negll <- function(par, M, horiz, ndim, pfix) {
  N <- nrow(M)
  m <- unpack(par, N, horiz, ndim, pfix)
  if (!is.finite(m$p) || m$p <= 0) return(1e10)
  if (!horiz && max(m$a) - min(m$a) > 70) return(1e10)
  q <- pieces(m, N, ndim)
  pr <- q$pr
  if (any(!is.finite(pr))) return(1e10)
  pr[pr <= 0] <- F9
  pr[pr >= 1] <- 1 - F9
  use <- (M == 0 | M == 1) & row(M) != col(M)
  -sum(ifelse(M == 1, log(pr), log(1 - pr))[use])
}

# The gradient, worked out by hand: with g = d(-ll)/d pr = -y/pr + (1-y)/(1-pr),
#   d pr/d a_i = pr (1 - B) = -d pr/d a_j,
#   d pr/d b_id = -pr/(1+w) w/(p (1+S)) |b_id - b_jd|^(p-1) sign(b_id - b_jd) = -d pr/d b_jd,
#   d pr/d alpha_i = pr / alpha_i (0 where the floor holds),
#   d pr/d p = -pr/(1+w) w (T/(p^2 (1+S)) - 2 log(1+S)/p^3), T = sum |b_id - b_jd|^p log|b_id - b_jd|;
# a pair whose probability passed a bound contributes nothing.
gradll <- function(par, M, horiz, ndim, pfix) {
  N <- nrow(M)
  m <- unpack(par, N, horiz, ndim, pfix)
  q <- pieces(m, N, ndim)
  p <- m$p; pr <- q$pr
  use <- (M == 0 | M == 1) & row(M) != col(M) & pr > 0 & pr < 1
  g <- ifelse(M == 1, -1 / pr, 1 / (1 - pr))
  g[!use] <- 0
  out <- c()
  if (!horiz) {
    v <- g * pr * (1 - q$B)
    out <- c(out, (rowSums(v) - colSums(v))[2:N])
  }
  # each ratio to 1 + S from the logarithms: |d|^q / (1 + S) = exp(q log|d| - log(1 + S))
  common <- -pr / (1 + q$w) * q$w / p
  Tsum <- matrix(0, N, N)  # T / (1 + S)
  for (d in 1:ndim) {
    delta <- outer(m$b[, d], m$b[, d], "-")
    ad <- q$absd[[d]]
    v <- g * common * ifelse(delta == 0, 0, exp((p - 1) * log(ad) - q$L) * sign(delta))
    out <- c(out, (rowSums(v) - colSums(v))[2:N])
    Tsum <- Tsum + ifelse(ad > 0, exp(p * log(ad) - q$L) * log(ad), 0)
  }
  ga <- rowSums(g * pr) / m$alpha
  ga[!(m$alpha > 0)] <- 0
  out <- c(out, ga)
  if (is.na(pfix)) {
    dp <- -pr / (1 + q$w) * q$w * (Tsum / p^2 - 2 * q$L / p^3)
    out <- c(out, sum(g * dp))
  }
  out
}

nullmodel <- function(M) {
  use <- (M == 0 | M == 1) & row(M) != col(M)
  T <- sum(M[use] == 1); U <- sum(M[use] == 0)
  -(T * log(T / (T + U)) + U * log(U / (T + U)))
}

# Network k drawn from the model at known values (its own seed): positions
# normal, alphas uniform, p = 2 (or 1.5 for p free); about 3% of the
# off-diagonal cells missing.
draw <- function(k) {
  cs <- cases[k, ]
  set.seed(fam$draw + k)
  N <- cs$N; horiz <- cs$item == 15
  a <- c(1, 1 + rnorm(N - 1, 0, 1.2))
  b <- matrix(1, N, cs$ndim)
  for (d in 1:cs$ndim) b[2:N, d] <- 1 + rnorm(N - 1, 0, 1.0)
  alpha <- runif(N, 1.0, 2.5)
  p <- if (is.na(cs$pfix)) 1.5 else cs$pfix
  m <- list(a = if (horiz) rep(0, N) else a, b = b, alpha = alpha, p = p)
  pr <- pmin(pieces(m, N, cs$ndim)$pr, 1)
  M <- matrix(as.integer(runif(N * N) < pr), N, N)
  diag(M) <- 0
  miss <- which(row(M) != col(M) & runif(N * N) < 0.03)
  M[miss] <- -99L
  truth <- c(if (!horiz) a[2:N], as.vector(b[2:N, ]), alpha, if (is.na(cs$pfix)) p)
  list(M = M, truth = truth)
}

nets <- lapply(seq_len(nrow(cases)), draw)

# The data files: group, ego, alter, TIE; persons numbered 100 g + i.
for (f in unique(cases$file)) {
  lines <- c("$NVAR:  1", "Group Ego Alter TIE")
  for (k in which(cases$file == f)) {
    M <- nets[[k]]$M; g <- cases$group[k]; N <- nrow(M)
    for (i in 1:N) for (j in 1:N) if (i != j)
      lines <- c(lines, sprintf("%d %d %d %d", g, 100 * g + i, 100 * g + j, M[i, j]))
  }
  writeLines(lines, file.path("..", "data", paste0(f, ".dat")))
}

todo <- if (length(args) > 1) as.integer(args[-1]) else seq_len(nrow(cases))
for (k in todo) {
  cs <- cases[k, ]; M <- nets[[k]]$M; N <- nrow(M); horiz <- cs$item == 15
  f <- function(x) negll(x, M, horiz, cs$ndim, cs$pfix)
  gr <- function(x) gradll(x, M, horiz, cs$ndim, cs$pfix)
  set.seed(fam$starts + k)
  best <- Inf
  for (start in seq_len(fam$nstarts) - 1) {
    par <- if (start == 0) nets[[k]]$truth else
      c(if (!horiz) 1 + rnorm(N - 1), 1 + rnorm(cs$ndim * (N - 1)), runif(N, 0.5, 2.5),
        if (is.na(cs$pfix)) runif(1, 1.2, 3))
    fit <- optim(par, f, gr, method = "BFGS", control = list(maxit = 5000, reltol = 1e-12))
    fit <- optim(fit$par, f, method = "Nelder-Mead", control = list(maxit = 20000, reltol = 1e-12))
    fit <- optim(fit$par, f, gr, method = "BFGS", control = list(maxit = 5000, reltol = 1e-12))
    best <- min(best, fit$value)
  }
  cat(sprintf("case %2d: %s group %d, N = %d, item %d, %d dim, p %s: best of %d starts %.4f, null model %.5f\n",
              k, cs$file, cs$group, N, cs$item, cs$ndim, if (is.na(cs$pfix)) "free" else "fixed at 2",
              fam$nstarts, best, nullmodel(M)))
}
