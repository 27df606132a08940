# Independent implementation of the spatial influence model's objective
# (minus the log-likelihood at a packed vector), for the expected values of
# tests/spatial/space_likelihood_test.cpp. Run: Rscript space_likelihood.R
F9 <- 9.999999717180685e-10        # single-precision 1e-9
AFLOOR <- 0.0010000000474974513    # single-precision 0.001
PMISS <- -99

# log(1 + S), S the sum of |d|^p over the absolute differences AD, from the
# logarithms of the terms by log-sum-exp: finite where S itself passes the
# largest double (p = 110 and a difference of 2500).
log1p_sum <- function(ad, p) {
  l <- ifelse(ad > 0, p * log(ad), -Inf)
  m <- max(0, l)
  m + log(exp(-m) + sum(exp(l - m)))
}

spacefunk <- function(par, M, dichot, quasi, horiz, onealpha, ndim) {
  N <- nrow(M); k <- 0
  take <- function(n) { v <- par[(k + 1):(k + n)]; k <<- k + n; v }
  a <- if (!horiz) c(1, take(N - 1)) else rep(0, N)
  b <- matrix(1, N, ndim)
  for (d in 1:ndim) b[2:N, d] <- take(N - 1)
  alpha <- if (onealpha) rep(take(1), N) else take(N)
  p <- take(1)
  delta <- if (!quasi) take(1) else 1
  rowtot <- sapply(1:N, function(i) sum(M[i, M[i, ] != PMISS]))
  grand <- sum(rowtot)
  s <- 0
  for (i in 1:N) {
    A <- if (dichot) alpha[i] else 1 / rowtot[i]
    if (!(A > 0)) A <- if (dichot) AFLOOR else 1
    for (j in 1:N) {
      B <- if (horiz) 1 else exp(a[i] - a[j]) / (exp(a[i] - a[j]) + 1)
      L <- log1p_sum(abs(b[i, ] - b[j, ]), p)
      pr <- A * B / (1 + exp(L / p^2))
      if (i == j && !quasi) pr <- pr * delta
      if (pr <= 0) pr <- F9
      if (pr >= 1) pr <- 1 - F9
      if (i == j && quasi) next
      m <- M[i, j]
      if (dichot) {
        if (m == 1) s <- s - log(pr) else if (m == 0 || m == 2) s <- s - log(1 - pr)
      } else if (m != PMISS) {
        s <- s - m / grand * log(pr)
      }
    }
  }
  s
}

# The networks (ego rows), the diagonal included.
D <- matrix(c(1, 1, 0, 2,
              1, 0, 1, 0,
              0, 0, 0, 1,
              1, PMISS, 1, 0), 4, 4, byrow = TRUE)
C <- matrix(c(2, 3, 0, 1,
              1, 0, 4, 2,
              0, 2, 1, PMISS,
              3, 1, 0, 0), 4, 4, byrow = TRUE)

configs <- list(
  list(name = "dichot quasi full N alphas 2 dims", M = D, dichot = TRUE, quasi = TRUE, horiz = FALSE, one = FALSE, ndim = 2),
  list(name = "dichot diagonal full one alpha 1 dim", M = D, dichot = TRUE, quasi = FALSE, horiz = FALSE, one = TRUE, ndim = 1),
  list(name = "dichot diagonal horizontal N alphas 2 dims", M = D, dichot = TRUE, quasi = FALSE, horiz = TRUE, one = FALSE, ndim = 2),
  list(name = "count quasi full N alphas 2 dims", M = C, dichot = FALSE, quasi = TRUE, horiz = FALSE, one = FALSE, ndim = 2),
  list(name = "count diagonal horizontal one alpha 1 dim", M = C, dichot = FALSE, quasi = FALSE, horiz = TRUE, one = TRUE, ndim = 1))

nfree <- function(cf) {
  N <- 4
  (if (cf$horiz) 0 else N - 1) + cf$ndim * (N - 1) + (if (cf$one) 1 else N) + 1 + (if (cf$quasi) 0 else 1)
}

set.seed(24)
cat("// R: tests/spatial/reference/space_likelihood.R\n")
for (cf in configs) {
  n <- nfree(cf)
  for (rep in 1:2) {
    par <- round(runif(n, -1, 2), 3)
    # alphas in (0.2, 0.9), p in (1, 3), delta in (0.5, 1.5)
    k0 <- (if (cf$horiz) 0 else 3) + 3 * cf$ndim
    na <- if (cf$one) 1 else 4
    par[(k0 + 1):(k0 + na)] <- round(runif(na, 0.2, 0.9), 3)
    par[k0 + na + 1] <- round(runif(1, 1, 3), 3)
    if (!cf$quasi) par[k0 + na + 2] <- round(runif(1, 0.5, 1.5), 3)
    v <- spacefunk(par, cf$M, cf$dichot, cf$quasi, cf$horiz, cf$one, cf$ndim)
    cat(sprintf("{\"%s\", {%s}, %.15g},\n", cf$name, paste(par, collapse = ", "), v))
  }
}

# Persons thousands apart with p 110 (and 60): every |d|^p passes the largest
# double, (1 + S)^(1/p^2) is about 1.07.
far <- c(0.3, -0.2, 0.5, 2500, -3000, 7000, 40, -800, 1200, 0.7, 0.5, 0.9, 0.6)
for (cf in configs[c(1, 4)]) for (p in c(110, 60)) {
  par <- c(far, p)
  v <- spacefunk(par, cf$M, cf$dichot, cf$quasi, cf$horiz, cf$one, cf$ndim)
  cat(sprintf("{\"%s\", {%s}, %.15g},\n", cf$name, paste(par, collapse = ", "), v))
}

# Fits: optim BFGS from a start, p free and p fixed at its start value.
fitcase <- function(cf, start, fixp) {
  n <- length(start); pidx <- nfree(cf) - (if (cf$quasi) 0 else 1)
  f <- function(x) {
    full <- start
    if (fixp) full[-pidx] <- x else full <- x
    spacefunk(full, cf$M, cf$dichot, cf$quasi, cf$horiz, cf$one, cf$ndim)
  }
  x0 <- if (fixp) start[-pidx] else start
  o <- optim(x0, f, method = "BFGS", control = list(reltol = 1e-14, maxit = 5000))
  cat(sprintf("// %s fixp=%s: optim value %.10g (start value %.10g)\n", cf$name, fixp, o$value, f(x0)))
}
D5 <- matrix(c(0, 1, 0, 1, 1,  1, 0, 1, 0, 0,  0, 1, 0, 1, 0,  1, 0, 0, 0, 1,  0, 1, 1, 1, 0), 5, 5, byrow = TRUE)
five <- function(x) spacefunk(x, D5, TRUE, TRUE, FALSE, TRUE, 1)
o <- optim(c(0.8, 1.1, 0.9, 1.2, 0.5, 1.5, 0.7, 1.3, 0.5, 2), five, method = "BFGS",
           control = list(reltol = 1e-14, maxit = 5000))
cat(sprintf("// five persons, dichotomous, full, one alpha, 1 dim: optim value %.12g\n", o$value))
fitcase(configs[[4]], c(0.5, 1.2, 0.8, 1.3, 0.7, 0.9, 1.1, 0.6, 1.4, 6, 7, 3, 4, 2), FALSE)
