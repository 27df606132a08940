# Independent values for tests/status/peck_fit_test.cpp and peck_fit_dialogue_test.cpp.
# Model 0 with b held at 0.5 (model 3) on the four-person network of status_model0.R:
# the statuses A_1..A_3 (A_4 = 1) that minimise the objective. Run: Rscript peck_fit.R
four <- matrix(c(NA, 1, 1, 2,
                 2, NA, 2, 1,
                 3, 1, NA, 3,
                 3, 2, 2, NA), 4, byrow = TRUE)
negll <- function(A3, b, M) {
  A <- c(A3, 1); s <- 0
  for (i in 1:4) for (j in 1:4) {
    if (i == j || is.na(M[i, j])) next
    an <- exp(A[i] - A[j] - b); cn <- exp(A[j] - A[i] - b); q <- 1 + an + cn
    s <- s - log(switch(M[i, j], an / q, 1 / q, cn / q))
  }
  s
}
o <- optim(c(1, 1, 1), negll, b = 0.5, M = four, method = "BFGS", control = list(reltol = 1e-16, maxit = 10000))
o <- optim(o$par, negll, b = 0.5, M = four, method = "Nelder-Mead", control = list(reltol = 1e-16, maxit = 20000))
o <- optim(o$par, negll, b = 0.5, M = four, method = "BFGS", control = list(reltol = 1e-16, maxit = 10000))
cat(sprintf("b fixed at 0.5: A = (%.9f, %.9f, %.9f, 1), objective %.9f\n", o$par[1], o$par[2], o$par[3], o$value))
