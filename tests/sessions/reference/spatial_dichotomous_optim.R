# Reference values for the dichotomous spatial fits of
# tests/sessions/spatial_session_test.cpp: minus the log-likelihood of the
# spatial influence model (dichotomous version, diagonal excluded, one alpha
# per row) minimised by optim's BFGS from many starts, the best kept, and
# the null model (one tie probability for every pair). optim runs twice in a
# row from each start (the second from where the first stopped). Two vertical positions
# more than 70 apart overflow the model's exponent guard; without overflow
# handling the program's minimiser treats such a point as a wall, and so does
# this objective (a large value). Starts: the program's start values and 60
# random ones. Run: Rscript spatial_dichotomous_optim.R (all eight cases, a
# few minutes each) or Rscript spatial_dichotomous_optim.R K NET (one). Output:
#   item 14, 1 dim, p fixed at 2, network 1: ... best of all starts 4.4745, null model 38.8162
#   item 14, 1 dim, p fixed at 2, network 2: ... best of all starts 7.0694, null model 37.5205
#   item 15, 2 dims, p free, network 1: ... best of all starts 9.0694, null model 38.8162
#   item 15, 2 dims, p free, network 2: ... best of all starts 6.3946, null model 37.5205
#   item 14, 2 dims, p free, network 1: ... best of all starts 3.7295, null model 38.8162
#   item 14, 2 dims, p free, network 2: ... best of all starts 5.3473, null model 37.5205
#   item 15, 1 dim, p fixed at 2, network 1: ... best of all starts 16.6326, null model 38.8162
#   item 15, 1 dim, p fixed at 2, network 2: ... best of all starts 11.2098, null model 37.5205
F9 <- 9.999999717180685e-10        # the probability bound (single-precision 1e-9)
AFLOOR <- 0.0010000000474974513    # the alpha floor (single-precision 0.001)

# log(1 + S), S the sum of |d|^p over the absolute differences AD, from the
# terms' logarithms by log-sum-exp: finite where S passes the largest double.
log1p_sum <- function(ad, p) {
  l <- ifelse(ad > 0, p * log(ad), -Inf)
  m <- max(0, l)
  m + log(exp(-m) + sum(exp(l - m)))
}

negll <- function(par, M, horiz, ndim, pfix) {
  N <- nrow(M); k <- 0
  take <- function(n) { v <- par[(k + 1):(k + n)]; k <<- k + n; v }
  a <- if (!horiz) c(1, take(N - 1)) else rep(0, N)
  b <- matrix(1, N, ndim)
  for (d in 1:ndim) b[2:N, d] <- take(N - 1)
  alpha <- take(N)
  p <- if (is.null(pfix)) take(1) else pfix
  if (!is.finite(p) || p <= 0) return(1e10)
  if (!horiz && max(a) - min(a) > 70) return(1e10)
  s <- 0
  for (i in 1:N) {
    A <- if (alpha[i] > 0) alpha[i] else AFLOOR
    for (j in 1:N) {
      if (i == j) next
      B <- if (horiz) 1 else plogis(a[i] - a[j])
      pr <- A * B / (1 + exp(log1p_sum(abs(b[i, ] - b[j, ]), p) / p^2))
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

# The program's start values for each run below (vertical positions from wins
# and losses, scaling coordinates, the alphas of the start; p left out when
# fixed), copied from the log of a run: one start of optim's among the others.
program_start <- list(
  list(c(-0.625,0.375,0.125,-0.625,0.25,0.5,0.01,-0.5794848955,0.1357340375,-0.06591060635,-0.5794848955,0.5646307041,0.5541028857,-0.3853088115,2.550073296,0.9834394527,2.092980705,1.773619032,0.9834394527,2.847080021,2.53432053,1.26825411),
       c(1,1.125,1.125,0.875,1.375,1.125,1.375,1.14596948,1.107374633,1.034714477,1.928805716,2.240806137,2.323734476,2.178386955,1.961710184,1.29416048,1.204962154,1.816869603,0.6977541294,2.13974604,1.848013089,2.12881512)),
  list(c(-0.5794848955,0.1357340375,-0.06591060635,-0.5794848955,0.5646307041,0.5541028857,-0.3853088115,0.8518098094,1.56532267,1.076632644,0.8518098094,0.4270477521,0.8291689639,0.6937508909,1.847420467,0.3077791584,1.243302172,0.9012390301,0.3077791584,1.555300135,1.52530871,0.6091220904,2),
       c(1.14596948,1.107374633,1.034714477,1.928805716,2.240806137,2.323734476,2.178386955,0.5094498883,0.3895073389,0.914877147,0.6022624192,1.129511166,0.6881104028,0.4030310635,1.406878853,0.8865551399,0.9117088166,1.365419467,0.4508475457,2.018968909,1.412923007,1.877460006,0.9142173973)),
  list(c(-0.625,0.375,0.125,-0.625,0.25,0.5,0.01,-0.5794848955,0.1357340375,-0.06591060635,-0.5794848955,0.5646307041,0.5541028857,-0.3853088115,0.8518098094,1.56532267,1.076632644,0.8518098094,0.4270477521,0.8291689639,0.6937508909,2.552381629,0.9908344011,2.19642301,1.796944267,0.9908344011,2.876925905,2.56078876,1.283991657,2),
       c(1,1.125,1.125,0.875,1.375,1.125,1.375,1.14596948,1.107374633,1.034714477,1.928805716,2.240806137,2.323734476,2.178386955,0.5094498883,0.3895073389,0.914877147,0.6022624192,1.129511166,0.6881104028,0.4030310635,2.351011323,1.512491172,1.430218361,2.142056114,0.822587167,2.658529638,2.201868463,2.55327899,1.213172339)),
  list(c(-0.5794848955,0.1357340375,-0.06591060635,-0.5794848955,0.5646307041,0.5541028857,-0.3853088115,1.839913437,0.3052397259,1.185022142,0.8892417783,0.3052397259,1.509044351,1.507896888,0.6009298393),
       c(1.14596948,1.107374633,1.034714477,1.928805716,2.240806137,2.323734476,2.178386955,0.9135317466,0.6024988473,0.6040293326,0.9109336078,0.2990529981,1.219844297,0.9217415704,1.213758187)))

configs <- list(
  list(name = "item 14, 1 dim, p fixed at 2", horiz = FALSE, ndim = 1, pfix = 2),
  list(name = "item 15, 2 dims, p free", horiz = TRUE, ndim = 2, pfix = NULL),
  list(name = "item 14, 2 dims, p free", horiz = FALSE, ndim = 2, pfix = NULL),
  list(name = "item 15, 1 dim, p fixed at 2", horiz = TRUE, ndim = 1, pfix = 2))

# One case per run when given (Rscript spatial_dichotomous_optim.R K NET, so
# that the cases can run side by side), else all; each case draws its starts
# from its own seed.
args <- as.integer(commandArgs(trailingOnly = TRUE))
cases <- if (length(args) == 2) list(args) else
  unlist(lapply(seq_along(configs), function(k) list(c(k, 1), c(k, 2))), recursive = FALSE)
for (case in cases) {
  k <- case[1]; net <- case[2]
  cf <- configs[[k]]
  set.seed(3205 + 10 * k + net)
  M <- list(A, B)[[net]]; N <- nrow(M)
  f <- function(x) negll(x, M, cf$horiz, cf$ndim, cf$pfix)
  best <- Inf
  from_program <- NA
  for (start in 0:60) {
    par <- if (start == 0) program_start[[k]][[net]] else
      c(if (!cf$horiz) rnorm(N - 1), rnorm(cf$ndim * (N - 1)), runif(N, 0.3, 2.5), if (is.null(cf$pfix)) runif(1, 1.2, 3))
    fit <- optim(par, f, method = "BFGS", control = list(maxit = 10000, reltol = 1e-12))
    fit <- optim(fit$par, f, method = "BFGS", control = list(maxit = 10000, reltol = 1e-12))
    if (start == 0) from_program <- fit$value
    best <- min(best, fit$value)
  }
  cat(sprintf("%s, network %d: optim from the program's start %.4f, best of all starts %.4f, null model %.4f\n",
              cf$name, net, from_program, best, nullmodel(M)))
}
