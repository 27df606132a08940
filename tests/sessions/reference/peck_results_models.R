# Standard errors of the status models 1, 2, 4 and 6 to 9 on network 1 of
# tests/sessions/peck_session_test.cpp's fixture (with its teams; model 6 on
# network 2), for
# tests/sessions/peck_results_session_test.cpp: the fit of peck_models.R,
# then the expected information of one multinomial trial per counted pair,
# sum over outcomes of (dp/dtheta)(dp/dtheta)' / p, from numerical
# derivatives of the pair probabilities, and its inverse.
# Run: Rscript peck_results_models.R
source("peck_models.R")
expected_info <- function(par, model, M, g) {
  n <- nrow(M); k <- length(par); I <- matrix(0, k, k); h <- 1e-6
  for (i in 1:n) for (j in 1:n) {
    if (i == j || is.na(M[i, j])) next
    pr <- function(th) pair(unpack(th, model, n, g), model, g, i, j)
    p <- pr(par); D <- matrix(0, 3, k)
    for (l in 1:k) { e <- rep(0, k); e[l] <- h; D[, l] <- (pr(par + e) - pr(par - e)) / (2 * h) }
    for (o in 1:3) I <- I + D[o, ] %o% D[o, ] / p[o]
  }
  I
}
# Model 6 on network 1 has no maximum (a group slope grows without bound), and
# models 2 and 4 lie almost flat along one direction there: network 2 for those
# (the program's fit of model 4 stops at its iteration limit, so its values go unused).
for (model in c(1, 2, 4, 6, 7, 8, 9)) {
  two <- model %in% c(2, 4, 6)
  M <- if (two) n2 else n1; g <- if (two) t2 else t1
  o <- fit(model, M, g)
  V <- solve(expected_info(o$par, model, M, g))
  cat(sprintf("model %d network %d: objective %.6f\n  se", model, if (two) 2 else 1, o$value),
      sprintf("%.6f", sqrt(diag(V))), "\n")
}
