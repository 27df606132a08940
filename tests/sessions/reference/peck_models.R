# Independent maxima of the status models for the PECK session tests
# (tests/sessions/peck_session_test.cpp), on the two networks of the fixture.
# Pair (i, j), i the row person: AN = exp(m (X_i - X_j) - b), CN = exp(c + m (X_j - X_i) - b),
# Q = 1 + AN + CN; P(1) = AN/Q, P(2) = 1/Q, P(3) = CN/Q. b, c, m are the row person's (or its
# group's); X is the status A, in model 4 for persons of different groups the between status B.
# The last person's status is 1 (model 4: each group's last person's within status and B_N);
# model 6 fixes the last group's slope at 1. Run: Rscript peck_models.R (ALL=1 Rscript peck_models.R
# also fits models 0 to 9 on both networks, which takes a while).

n1 <- matrix(c(NA, 1, 1, NA, 1, 1,
               2, NA, 1, 2, 1, 1,
               1, 1, NA, 2, 2, 1,
               2, 3, 3, NA, 2, 1,
               3, NA, 3, 2, NA, 1,
               2, 2, 3, 2, 3, NA), 6, byrow = TRUE)
n2 <- matrix(c(NA, 2, 1, 2, 1, 1, 1, 1,
               2, NA, 1, 2, 1, 1, 2, NA,
               2, 2, NA, 2, 3, NA, 1, 3,
               1, 2, 3, NA, 1, 2, 1, 2,
               3, 3, 3, 2, NA, 2, 2, 2,
               3, 3, 3, 2, 3, NA, 1, 2,
               NA, 3, 3, 2, 2, 3, NA, 1,
               3, 2, 2, 1, 3, 1, 2, NA), 8, byrow = TRUE)
t1 <- c(1, 1, 2, 2, 1, 2)
t2 <- c(1, 2, 3, 1, 2, 3, 1, 2)

# Named parameters of `model` from the free vector.
unpack <- function(par, model, n, g) {
  G <- max(g); k <- 0
  take <- function(m) { v <- par[(k + 1):(k + m)]; k <<- k + m; v }
  A <- rep(1, n); B <- rep(1, n); b <- 0; c <- 0; bi <- rep(0, n); gb <- rep(0, G); gc <- rep(0, G)
  wb <- rep(0, G); gm <- rep(1, G)
  if (model == 4) {
    last <- sapply(1:G, function(h) max(which(g == h)))
    free <- setdiff(1:n, last)
    A[free] <- take(length(free)); b <- take(1); B[1:(n - 1)] <- take(n - 1)
  } else {
    A[1:(n - 1)] <- take(n - 1)
    if (model %in% c(0, 1, 6)) b <- take(1)
    if (model == 1) c <- take(1)
    if (model == 2) bi <- take(n)
    if (model == 6) gm[1:(G - 1)] <- take(G - 1)
    if (model %in% c(7, 8, 9)) gb <- take(G)
    if (model == 8) gc <- take(G)
    if (model == 9) wb <- take(G)
  }
  list(A = A, B = B, b = b, c = c, bi = bi, gb = gb, gc = gc, wb = wb, gm = gm)
}

pair <- function(p, model, g, i, j) {
  m <- 1; b <- p$b; c <- 0; X <- p$A
  if (model == 1) c <- p$c
  if (model == 2) b <- p$bi[i]
  if (model == 4 && g[i] != g[j]) X <- p$B
  if (model == 6) m <- p$gm[g[i]]
  if (model %in% c(7, 8)) b <- p$gb[g[i]]
  if (model == 8) c <- p$gc[g[i]]
  if (model == 9) b <- if (g[i] == g[j]) p$wb[g[i]] else p$gb[g[i]]
  an <- exp(m * (X[i] - X[j]) - b); cn <- exp(c + m * (X[j] - X[i]) - b); q <- 1 + an + cn
  c(an / q, 1 / q, cn / q)
}

negll <- function(par, model, M, grp) {
  g <- grp
  n <- nrow(M); p <- unpack(par, model, n, g); s <- 0
  for (i in 1:n) for (j in 1:n) {
    if (i == j || is.na(M[i, j])) next
    s <- s - log(pair(p, model, g, i, j)[M[i, j]])
  }
  s
}

nfree <- function(model, n, G) switch(as.character(model), "0" = n, "1" = n + 1, "2" = 2 * n - 1,
                                      "4" = 2 * n - G, "6" = n + G - 1, "7" = n - 1 + G, "8" = n - 1 + 2 * G,
                                      "9" = n - 1 + 2 * G)

fit <- function(model, M, g) {
  n <- nrow(M); G <- max(g)
  start <- rep(0.5, nfree(model, n, G))
  o <- optim(start, negll, model = model, M = M, grp = g, method = "BFGS",
             control = list(reltol = 1e-16, maxit = 10000))
  o <- optim(o$par, negll, model = model, M = M, grp = g, method = "Nelder-Mead",
             control = list(reltol = 1e-16, maxit = 40000))
  o <- optim(o$par, negll, model = model, M = M, grp = g, method = "BFGS",
             control = list(reltol = 1e-16, maxit = 10000))
  o
}

for (model in if (nzchar(Sys.getenv("ALL"))) c(0, 1, 2, 4, 6, 7, 8, 9) else integer(0)) {
  for (k in 1:2) {
    M <- if (k == 1) n1 else n2; g <- if (k == 1) t1 else t2
    o <- fit(model, M, g)
    p <- unpack(o$par, model, nrow(M), g)
    cat(sprintf("model %d network %d: objective %.6f\n", model, k, o$value))
    A <- p$A
    if (model != 4) {
      cen <- A - mean(A)
      cat("  centred A:", sprintf("%.6f", cen), "\n")
      cat("  normed A:", sprintf("%.6f", cen / sqrt(sum(cen^2))), " slope", sprintf("%.6f", sqrt(sum(cen^2))), "\n")
    }
    cat("  b", sprintf("%.6f", p$b), " c", sprintf("%.6f", p$c), "\n")
    if (model == 1) cat("  c", sprintf("%.6f", p$c), "\n")
    if (model == 2) cat("  bi", sprintf("%.6f", p$bi), "\n")
    if (model == 6) cat("  gm", sprintf("%.6f", p$gm), "\n")
    if (model %in% c(7, 8, 9)) cat("  gb", sprintf("%.6f", p$gb), "\n")
    if (model == 8) cat("  gc", sprintf("%.6f", p$gc), "\n")
    if (model == 9) cat("  wb", sprintf("%.6f", p$wb), "\n")
  }
}

# Model 5 on network 1 with the comparability the partition into two lines of
# power leaves (persons 1 and 4, and 4 and 5, incomparable): model 0's
# likelihood over the comparable pairs only.
m5 <- n1; m5[1, 4] <- NA; m5[4, 1] <- NA; m5[4, 5] <- NA; m5[5, 4] <- NA
o <- fit(0, m5, t1)
p <- unpack(o$par, 0, 6, t1)
cat(sprintf("model 5 network 1: objective %.6f, b %.6f\n", o$value, p$b))
cat("  centred A:", sprintf("%.6f", p$A - mean(p$A)), "\n")

# Model 12 on network 1: model 0 without each ego in turn; the other persons'
# centred statuses in person order.
for (e in 1:6) {
  M <- n1[-e, -e]
  o <- fit(0, M, t1[-e])
  A <- unpack(o$par, 0, 5, t1[-e])$A
  cat(sprintf("model 12 network 1 without %d: objective %.6f; centred", e, o$value), sprintf("%.6f", A - mean(A)), "\n")
}

# Model 12 on network 1 with every outcome reversed (1 and 3 swapped): the
# statuses of a later model 12 that replace the earlier ones.
r1 <- 4 - n1
for (e in 1:6) {
  M <- r1[-e, -e]
  o <- fit(0, M, t1[-e])
  A <- unpack(o$par, 0, 5, t1[-e])$A
  cat(sprintf("model 12 reversed network 1 without %d: objective %.6f; centred", e, o$value), sprintf("%.6f", A - mean(A)), "\n")
}
