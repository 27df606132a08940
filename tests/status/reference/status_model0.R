# Independent maxima of the symmetric status model (model 0) for the tests of
# the conjugate-gradient minimiser (tests/status/conjugate_test.cpp).
# P(i above j) = AN/Q, P(equal) = 1/Q, P(j above i) = CN/Q with
# AN = exp(A_i - A_j - b), CN = exp(A_j - A_i - b), Q = 1 + AN + CN,
# A_N = 1; parameters A_1..A_{N-1}, b. Each off-diagonal cell with code 1, 2
# or 3 is one observation. Run: Rscript status_model0.R
negll <- function(par, M) {
  n <- nrow(M)
  A <- c(par[1:(n - 1)], 1)
  b <- par[n]
  s <- 0
  for (i in 1:n) for (j in 1:n) {
    if (i == j || is.na(M[i, j])) next
    an <- exp(A[i] - A[j] - b); cn <- exp(A[j] - A[i] - b); q <- 1 + an + cn
    p <- switch(M[i, j], an / q, 1 / q, cn / q)
    s <- s - log(p)
  }
  s
}
fit <- function(M, start) {
  o <- optim(start, negll, M = M, method = "BFGS",
             control = list(reltol = 1e-16, maxit = 10000, ndeps = rep(1e-6, length(start))))
  o <- optim(o$par, negll, M = M, method = "Nelder-Mead",
             control = list(reltol = 1e-16, maxit = 20000))
  o <- optim(o$par, negll, M = M, method = "BFGS", control = list(reltol = 1e-16, maxit = 10000))
  o
}
four <- matrix(c(NA, 1, 1, 2,
                 2, NA, 2, 1,
                 3, 1, NA, 3,
                 3, 2, 2, NA), 4, byrow = TRUE)
o4 <- fit(four, c(1, 1, 1, 0.5))
cat(sprintf("four persons: A = (%.9f, %.9f, %.9f, 1), b = %.9f, objective %.9f\n",
            o4$par[1], o4$par[2], o4$par[3], o4$par[4], o4$value))
cyclic <- matrix(c(NA, 1, 2,
                   2, NA, 1,
                   1, 2, NA), 3, byrow = TRUE)
o3 <- fit(cyclic, c(0.3, 0.7, 0.2))
cat(sprintf("cyclic: A = (%.9f, %.9f, 1), b = %.9f (ln 2 = %.9f), objective %.9f (9 ln 2 = %.9f)\n",
            o3$par[1], o3$par[2], o3$par[3], log(2), o3$value, 9 * log(2)))
