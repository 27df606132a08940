# Reference values for the dichotomous spatial fits of
# tests/sessions/spatial_session_test.cpp: minus the log-likelihood of the
# spatial influence model (dichotomous version, diagonal excluded, one alpha
# per row) minimised by optim's BFGS from many starts, the best kept, and
# the null model (one tie probability for every pair). Run: Rscript spatial_dichotomous_optim.R
F9 <- 9.999999717180685e-10        # the probability bound (single-precision 1e-9)
AFLOOR <- 0.0010000000474974513    # the alpha floor (single-precision 0.001)

negll <- function(par, M, horiz, ndim, pfix) {
  N <- nrow(M); k <- 0
  take <- function(n) { v <- par[(k + 1):(k + n)]; k <<- k + n; v }
  a <- if (!horiz) c(1, take(N - 1)) else rep(0, N)
  b <- matrix(1, N, ndim)
  for (d in 1:ndim) b[2:N, d] <- take(N - 1)
  alpha <- take(N)
  p <- if (is.null(pfix)) take(1) else pfix
  if (!is.finite(p) || p <= 0) return(1e10)
  s <- 0
  for (i in 1:N) {
    A <- if (alpha[i] > 0) alpha[i] else AFLOOR
    for (j in 1:N) {
      if (i == j) next
      B <- if (horiz) 1 else plogis(a[i] - a[j])
      S <- sum(abs(b[i, ] - b[j, ])^p)
      pr <- A * B / (1 + (1 + S)^(1 / p^2))
      if (!is.finite(pr)) return(1e10)
      if (pr <= 0) pr <- F9
      if (pr >= 1) pr <- 1 - F9
      s <- s - (if (M[i, j] == 1) log(pr) else log(1 - pr))
    }
  }
  s
}

A <- matrix(c(0, 1, 1, 1, 1, 1, 1, 1,
              0, 0, 0, 0, 1, 0, 0, 0,
              0, 1, 0, 0, 1, 1, 1, 0,
              0, 1, 0, 0, 1, 1, 0, 0,
              0, 1, 0, 0, 0, 0, 0, 0,
              0, 1, 1, 1, 1, 0, 0, 1,
              0, 1, 0, 1, 1, 1, 0, 1,
              0, 1, 0, 0, 1, 0, 0, 0), 8, 8, byrow = TRUE)
B <- matrix(c(0, 1, 1, 1, 0, 0, 0, 0,
              1, 0, 0, 1, 0, 0, 0, 0,
              1, 0, 0, 1, 0, 0, 0, 0,
              1, 1, 1, 0, 0, 0, 0, 0,
              0, 0, 0, 0, 0, 0, 1, 0,
              0, 1, 0, 0, 1, 0, 1, 1,
              0, 0, 0, 0, 1, 1, 0, 1,
              1, 0, 0, 0, 1, 1, 1, 0), 8, 8, byrow = TRUE)

nullmodel <- function(M) {
  T <- sum(M[row(M) != col(M)]); U <- nrow(M) * (nrow(M) - 1) - T
  -(T * log(T / (T + U)) + U * log(U / (T + U)))
}

configs <- list(
  list(name = "network 1, item 14, 1 dim, p fixed at 2", M = A, horiz = FALSE, ndim = 1, pfix = 2),
  list(name = "network 1, item 15, 2 dims, p free", M = A, horiz = TRUE, ndim = 2, pfix = NULL),
  list(name = "network 2, item 14, 2 dims, p free", M = B, horiz = FALSE, ndim = 2, pfix = NULL),
  list(name = "network 2, item 15, 1 dim, p fixed at 2", M = B, horiz = TRUE, ndim = 1, pfix = 2))

set.seed(3205)
for (cf in configs) {
  N <- nrow(cf$M)
  best <- Inf
  for (start in 1:40) {
    par <- c(if (!cf$horiz) rnorm(N - 1), rnorm(cf$ndim * (N - 1)), runif(N, 0.3, 2.5), if (is.null(cf$pfix)) runif(1, 1.2, 3))
    f <- function(x) negll(x, cf$M, cf$horiz, cf$ndim, cf$pfix)
    fit <- optim(par, f, method = "BFGS", control = list(maxit = 10000, reltol = 1e-14))
    fit <- optim(fit$par, f, method = "BFGS", control = list(maxit = 10000, reltol = 1e-14))
    best <- min(best, fit$value)
  }
  cat(sprintf("%s: optim best %.4f, null model %.4f\n", cf$name, best, nullmodel(cf$M)))
}
