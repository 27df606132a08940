# Reference values for families D to K and X of tests/spatial/space_family_test.cpp
# (SpatialFamily): twelve dichotomous networks each, of 5 to 45 persons, drawn
# in shapes unlike the model's own draws (two dense clusters with few ties
# between, a star, core and periphery with the diagonal fitted, a near-chain,
# very sparse with isolates, very dense, many cells missing, mutual pairs),
# items 14 and 15, 1 to 3 dimensions, p fixed at 0.8, 1 or 2, or free. The
# later families pair the shapes with other sizes, items, dimensions and
# powers, and draw with other seeds; family H draws shapes of its own (ring
# lattices, near-bipartite networks, ties only upward in a ranking,
# small-world rings, nested cliques, half the cells missing, three ties in
# all), and family I others again (a tree of ties to a parent, a grid on a
# plane, a one-way cycle, a few popular persons, three cliques of unequal
# sizes with bridges, two levels where the lower sends to the upper and the
# upper to no one). Family J was drawn only after the fit's descents on a
# scaled vector, its moves of single persons with their alpha refitted, its
# way off saddles and its verdict from the descents' gains were final: shapes
# of its own again (a bow-tie of two clusters knotted at one person, a core of
# 3 sending to a periphery, two parallel chains with rungs, a wheel, a random
# network at density 1/2, one person tied to all beside an isolate, three
# communities, ties only to the next rank), one network with half its cells
# missing, three with the diagonal fitted. Family K was drawn only after the
# descents were run from the ends with the positions in units of each axis's
# range and BFGS went on past its iteration limit: shapes of the families
# before (a ring, a tree, clusters, nested cliques, popular persons, a ladder,
# a near-bipartite network, a grid, two levels, mutual pairs, a wheel, ties
# to the next rank), one with 30% of its cells missing, two with the diagonal
# fitted. Family X is not drawn: its six networks are given (a 6-regular
# circulant of 24 persons fitted as items 14 and 15, a ranking of 14 persons,
# two groups with persons 1 and 2 tied to no one between them, the same
# numbered otherwise, and ties to the next rank). Family L was drawn only after
# the closing rounds went on by every descent and their probes ran side by
# side: shapes of its own (two stars joined through a leaf, a near-complete
# bipartite network, a triangular lattice, isolates beside a dense core, a
# club of 5 with everyone else tied to one member, an order with a few ties
# the other way, two long cycles joined by one tie, a 4-regular ring), each
# also with its persons numbered otherwise (cases 9 to 16 are cases 1 to 8 so
# renumbered). Family M is given, not drawn: two networks of a family drawn
# once the stretch of an end refitted its factors from the end's own as well,
# on which that stretch still stopped short (three clusters with 13% of the
# cells missing and the diagonal fitted, item 15, p free; blocks of
# equivalent persons with the diagonal fitted, item 14, p 2). The networks are written into
# tests/sessions/data/famd*.dat (fame*.dat for E, and so on) (group, ego, alter, TIE; a
# self record where the diagonal is scored); then minus the log-likelihood
# (dichotomous version, one alpha per row, the diagonal parameter where the
# diagonal is fitted) is minimised by optim from 20 starts (random ones, and
# one from the null model), BFGS then Nelder-Mead then BFGS, with the
# analytic gradient below; the best end is kept. Also the null model (one tie
# probability for every scored off-diagonal pair).
# The model's distance term (1 + S)^(1/p^2) is formed from log(1 + S), by
# log-sum-exp of the terms' logarithms, so that it is finite where S itself
# passes the largest double (large p, persons far apart).
# Run once: Rscript spatial_dichotomous_shapes.R D (or E to M, X) for a whole
# family, or with the case numbers to run (e.g. D 1 5 9), from this folder.
F9 <- 9.999999717180685e-10        # the probability bound (single-precision 1e-9)
AFLOOR <- 0.0010000000474974513    # the alpha floor (single-precision 0.001)
NSTARTS <- 20

args <- commandArgs(trailingOnly = TRUE)
family <- if (length(args) > 0) args[1] else "D"
stopifnot(family %in% c("D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "X"))
# The cases: shape, persons, item, dimensions, p (NA: free, start 2), diagonal
# fitted (family J also: the share of cells drawn missing).
shapes <- c("clusters", "star", "coreperiphery", "chain", "sparse", "dense",
            "missing", "mutual", "clusters", "star", "clusters", "chain")
cases <- if (family == "D") data.frame(
  shape = shapes,
  N     = c(16, 12, 15, 20, 18, 10, 22, 10, 14, 5, 45, 30),
  item  = c(14, 15, 14, 15, 14, 15, 15, 15, 15, 14, 15, 14),
  ndim  = c(2, 1, 2, 1, 3, 2, 2, 3, 1, 1, 1, 1),
  p     = c(2, 1, NA, 2, 2, 0.8, NA, 2, 1, 0.8, 2, NA),
  diag  = c(FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE),
  stringsAsFactors = FALSE) else if (family == "E") data.frame(
  shape = c("clusters", "star", "coreperiphery", "chain", "sparse", "dense",
            "missing", "mutual", "clusters", "star", "chain", "sparse"),
  N     = c(24, 15, 20, 25, 12, 16, 18, 14, 35, 8, 40, 30),
  item  = c(15, 14, 15, 14, 15, 14, 14, 14, 14, 15, 15, 15),
  ndim  = c(2, 2, 1, 1, 3, 1, 2, 2, 1, 3, 2, 1),
  p     = c(1, 2, NA, 2, 0.8, NA, 2, 1, 2, 2, 2, NA),
  diag  = c(FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE),
  stringsAsFactors = FALSE) else if (family == "F") data.frame(
  shape = c("clusters", "star", "coreperiphery", "chain", "sparse", "dense",
            "missing", "mutual", "clusters", "star", "mutual", "chain"),
  N     = c(28, 20, 12, 15, 22, 8, 30, 18, 40, 10, 6, 35),
  item  = c(14, 15, 15, 15, 14, 15, 15, 15, 15, 14, 14, 14),
  ndim  = c(1, 2, 1, 2, 2, 1, 1, 1, 1, 1, 2, 1),
  p     = c(2, NA, 2, 1, 2, 2, 0.8, NA, 2, 1, 2, 2),
  diag  = c(FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE),
  stringsAsFactors = FALSE) else if (family == "H") data.frame(
  shape = c("ring", "bipartite", "ranking", "smallworld", "nested", "halfmissing",
            "threeties", "ring", "bipartite", "ranking", "smallworld", "nested"),
  N     = c(12, 16, 14, 24, 20, 18, 9, 20, 10, 25, 30, 15),
  item  = c(15, 14, 14, 15, 15, 14, 15, 14, 15, 14, 15, 14),
  ndim  = c(1, 2, 1, 1, 3, 2, 1, 2, 1, 1, 2, 1),
  p     = c(1.5, 2, 1, 0.8, NA, 2, 2, NA, 1, 2, 1, 1.5),
  diag  = c(FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE, TRUE, FALSE, FALSE, FALSE),
  stringsAsFactors = FALSE) else if (family == "I") data.frame(
  shape = c("tree", "grid", "cycle", "popular", "cliques3", "twolevels",
            "tree", "grid", "cycle", "popular", "cliques3", "twolevels"),
  N     = c(15, 16, 12, 20, 24, 14, 31, 25, 30, 10, 36, 40),
  item  = c(14, 15, 14, 15, 14, 14, 15, 14, 15, 14, 15, 14),
  ndim  = c(1, 2, 2, 1, 2, 1, 2, 2, 1, 3, 2, 1),
  p     = c(2, 1, NA, 1.5, 3, 2, NA, 2, 0.8, 2, 1, NA),
  diag  = c(FALSE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE, FALSE),
  stringsAsFactors = FALSE) else if (family == "J") data.frame(
  shape = c("bowtie", "coresend", "ladder", "wheel", "random05", "isolatehub",
            "communities3", "nextrank", "bowtie", "wheel", "random05", "coresend"),
  N     = c(15, 24, 16, 19, 16, 10, 40, 14, 21, 8, 30, 12),
  item  = c(14, 15, 15, 14, 14, 15, 15, 14, 15, 15, 15, 14),
  ndim  = c(2, 2, 1, 2, 2, 1, 2, 1, 3, 1, 1, 3),
  p     = c(NA, NA, 2, 4, NA, 1, 1.5, 2, 0.7, 1, 0.7, 1.5),
  diag  = c(FALSE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE, TRUE),
  miss  = c(0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.5, 0.02),
  stringsAsFactors = FALSE) else if (family == "K") data.frame(
  shape = c("ring", "tree", "clusters", "nested", "popular", "ladder",
            "bipartite", "grid", "twolevels", "mutual", "wheel", "nextrank"),
  N     = c(14, 18, 22, 12, 16, 20, 10, 25, 18, 12, 15, 20),
  item  = c(15, 14, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15),
  ndim  = c(2, 1, 2, 1, 3, 2, 1, 2, 2, 1, 2, 1),
  p     = c(1.5, NA, 2, 0.8, 2, NA, 1, 2, 3, NA, 0.7, 2),
  diag  = c(FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, TRUE, FALSE, FALSE, FALSE),
  miss  = c(0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.3, 0.02, 0.02, 0.02, 0.02),
  stringsAsFactors = FALSE) else if (family == "L") data.frame(
  shape = c("twostars", "nearbipartite", "trilattice", "isolatescore", "club5", "orderreversals",
            "twocycles", "regular", "twostars", "nearbipartite", "trilattice", "isolatescore", "club5",
            "orderreversals", "twocycles", "regular"),
  N     = c(14, 12, 16, 15, 18, 13, 20, 12, 14, 12, 16, 15, 18, 13, 20, 12),
  item  = c(15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14, 15, 14),
  ndim  = c(2, 1, 2, 2, 1, 1, 2, 2, 2, 1, 2, 2, 1, 1, 2, 2),
  p     = c(2, NA, 1, 2, NA, 1.5, NA, 2, 2, NA, 1, 2, NA, 1.5, NA, 2),
  diag  = rep(FALSE, 16),
  twin  = c(rep(0, 8), 1:8),
  stringsAsFactors = FALSE) else if (family == "M") data.frame(
  shape = c("clustersmissing", "blocks"),
  N     = c(14, 10),
  item  = c(15, 14),
  ndim  = c(2, 2),
  p     = c(NA, 2),
  diag  = c(TRUE, TRUE),
  stringsAsFactors = FALSE) else if (family == "X") data.frame(
  shape = c("circulant", "circulant", "ranking", "anchor", "anchor", "nextrank"),
  N     = c(24, 24, 14, 14, 14, 14),
  item  = c(14, 15, 14, 15, 15, 14),
  ndim  = c(2, 2, 1, 1, 1, 1),
  p     = c(NA, NA, 1, 2, 2, 2),
  diag  = c(FALSE, FALSE, FALSE, FALSE, FALSE, FALSE),
  stringsAsFactors = FALSE) else data.frame(
  shape = c("clusters", "star", "coreperiphery", "chain", "sparse", "dense",
            "missing", "mutual", "clusters", "chain", "star", "missing"),
  N     = c(20, 25, 16, 12, 14, 20, 15, 12, 32, 22, 7, 26),
  item  = c(15, 14, 14, 14, 15, 15, 14, 15, 14, 15, 14, 15),
  ndim  = c(3, 1, 2, 3, 1, 2, 1, 2, 1, 1, 3, 2),
  p     = c(2, 0.8, 2, NA, 1, 2, NA, 0.8, 2, NA, 1, 2),
  diag  = c(FALSE, FALSE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE),
  stringsAsFactors = FALSE)
cases$file <- sprintf(paste0("fam", tolower(family), "%02d"), seq_len(nrow(cases)))
# The seeds of the draws and of optim's random starts.
seed_draw <- c(D = 8100, E = 8200, F = 8300, G = 8400, H = 8500, I = 8600, J = 8700, K = 8800, L = 8850,
               M = 8870, X = 8900)[[family]]
seed_optim <- c(D = 9100, E = 9200, F = 9300, G = 9400, H = 9500, I = 9600, J = 9700, K = 9800, L = 9850,
                M = 9870, X = 9900)[[family]]

# The model's pieces at a parameter vector, in the packed order a(2..N)
# (item 14 only), b(2..N, d) for each dimension, alpha(1..N), p (free only),
# DELTA (diagonal fitted only).
unpack <- function(par, N, horiz, ndim, pfix, diag) {
  k <- 0
  take <- function(n) { v <- par[(k + 1):(k + n)]; k <<- k + n; v }
  a <- if (!horiz) c(1, take(N - 1)) else rep(0, N)
  b <- matrix(1, N, ndim)
  for (d in 1:ndim) b[2:N, d] <- take(N - 1)
  alpha <- take(N)
  p <- if (is.na(pfix)) take(1) else pfix
  delta <- if (diag) take(1) else 1
  list(a = a, b = b, alpha = alpha, p = p, delta = delta)
}

# Tie probability of every pair before the bounds: A L(a_i - a_j) / (1 + (1 + S)^(1/p^2)),
# S the sum over dimensions of |b_i - b_j|^p, times DELTA on the diagonal. In
# item 15 every a is 0, so L is 1/2 on every pair where the program takes 1:
# the same model with each alpha twice the program's (the same minimum; to
# evaluate a program's end here, double its alphas).
# log(1 + S) is formed from the logarithms of the terms, p log|b_i - b_j|, by
# log-sum-exp, so that it is finite wherever the positions and p are (S itself
# passes the largest double at p = 100 and a distance of 1000).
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
  pr <- A * B / (1 + w)
  diag(pr) <- diag(pr) * m$delta
  list(L = L, absd = absd, A = A, B = B, w = w, pr = pr)
}

scored <- function(M, diag) (M == 0 | M == 1 | M == 2) & (diag | row(M) != col(M))

negll <- function(par, M, horiz, ndim, pfix, diag) {
  N <- nrow(M)
  m <- unpack(par, N, horiz, ndim, pfix, diag)
  if (!is.finite(m$p) || m$p <= 0) return(1e10)
  if (!horiz && max(m$a) - min(m$a) > 70) return(1e10)
  pr <- pieces(m, N, ndim)$pr
  if (any(!is.finite(pr))) return(1e10)
  pr[pr <= 0] <- F9
  pr[pr >= 1] <- 1 - F9
  use <- scored(M, diag)
  -sum(ifelse(M == 1, log(pr), log(1 - pr))[use])
}

# The gradient, worked out by hand: with g = d(-ll)/d pr = -y/pr + (1-y)/(1-pr),
#   d pr/d a_i = pr (1 - B) = -d pr/d a_j,
#   d pr/d b_id = -pr/(1+w) w/(p (1+S)) |b_id - b_jd|^(p-1) sign(b_id - b_jd) = -d pr/d b_jd
#     (a pair at distance 0 contributes nothing),
#   d pr/d alpha_i = pr / alpha_i (0 where the floor holds),
#   d pr/d p = -pr/(1+w) w (T/(p^2 (1+S)) - 2 log(1+S)/p^3), T = sum |b_id - b_jd|^p log|b_id - b_jd|,
#   d pr/d DELTA = pr / DELTA on the diagonal;
# a pair whose probability passed a bound contributes nothing. Each ratio to
# 1 + S is formed from the logarithms: |b_id - b_jd|^q / (1 + S) =
# exp(q log|b_id - b_jd| - log(1 + S)).
gradll <- function(par, M, horiz, ndim, pfix, diag) {
  N <- nrow(M)
  m <- unpack(par, N, horiz, ndim, pfix, diag)
  q <- pieces(m, N, ndim)
  p <- m$p; pr <- q$pr
  use <- scored(M, diag) & pr > 0 & pr < 1
  g <- ifelse(M == 1, -1 / pr, 1 / (1 - pr))
  g[!use] <- 0
  out <- c()
  if (!horiz) {
    v <- g * pr * (1 - q$B)
    out <- c(out, (rowSums(v) - colSums(v))[2:N])
  }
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
  if (diag) out <- c(out, sum(diag(g) * diag(pr)) / m$delta)
  out
}

nullmodel <- function(M) {
  use <- (M == 0 | M == 1 | M == 2) & row(M) != col(M)
  T <- sum(M[use] == 1); U <- sum(M[use] != 1)
  -(T * log(T / (T + U)) + U * log(U / (T + U)))
}

# The null model as a start: every position at person 1's, alpha(i) row i's
# share of ties over the pair term at distance 0.
nullstart <- function(M, horiz, ndim, pfix, diag) {
  N <- nrow(M)
  use <- (M == 0 | M == 1 | M == 2) & row(M) != col(M)
  c0 <- (if (horiz) 1 else 0.5) / 2
  share <- rowSums((M == 1) & use) / pmax(rowSums(use), 1)
  c(if (!horiz) rep(1, N - 1), rep(1, ndim * (N - 1)), share / c0, if (is.na(pfix)) 2, if (diag) 1)
}

# The networks of families M and X, given rather than drawn: rows of 0 and 1
# from ego 1 to N, "-" on the diagonal where it is not fitted, "m" a missing
# cell (-99).
given <- function(rows) {
  M <- t(sapply(strsplit(rows, ""), function(r) as.integer(ifelse(r == "-", "0", ifelse(r == "m", "-99", r)))))
  storage.mode(M) <- "integer"
  M
}
circulant <- outer(1:24, 1:24, function(i, j) as.integer((j - i) %% 24 %in% c(1, 5, 7, 17, 19, 23)))
ranking <- given(c("-0000000000000", "0-000000000000", "01-00000000000", "000-0000000000", "0011-000000000",
                   "01000-00000000", "010011-0000000", "1011010-000000", "11011101-00000", "111000000-0000",
                   "1110011010-000", "01110011010-00", "001011110000-0", "0111110110110-"))
# Persons 1 and 2 tied to no one, between two groups.
anchor <- given(c("-0000000000000", "0-000000000000", "00-11110000000", "001-1111000000", "0011-111000001",
                  "00111-11100000", "001101-1000000", "0010111-000000", "00000000-10101", "000000001-1111",
                  "0000000011-101", "00001000110-11", "000000001011-1", "0000000010011-"))
# The same with persons 1 and 2 numbered 13 and 14 (3 to 14 numbered 1 to 12).
renumbered <- anchor[c(3:14, 1, 2), c(3:14, 1, 2)]
nextrank <- given(c("-0000000000000", "1-000000000000", "01-00000000000", "000-0000000000", "0001-000000000",
                    "00001-10000000", "000001-0000000", "0000001-100000", "00000001-00000", "000000001-1000",
                    "0000000001-100", "00000000001-00", "000000000001-0", "0000000000001-"))
given_nets <- list(circulant, circulant, ranking, anchor, renumbered, nextrank)
# Family M: two networks on which the stretch of a fit's end refitted from
# the rescaled factors and the end's own found no gain while the stretch
# refitted along its walk did (three clusters of 4, 5 and 5 persons, ties at
# 0.75 inside and 0.07 across, 13% of the cells missing, a self tie at 0.3;
# blocks of 3, 3 and 4 equivalent persons with the diagonal fitted).
clustersmissing <- given(c("111000mm000000", "m0m100m0000000", "m11100000000m0", "001110000m0m00", "000001m11000m0",
                           "m00m10111m0m00", "0000m11010000m", "m0001110100000", "000011110000mm", "000000000111mm",
                           "000000000101m1", "00000000011010", "00m00000m10011", "0010m000011010"))
blocks <- given(c("1010000000", "1110000000", "1110001000", "0000110000", "1001110000", "0001110000", "0000001111",
                  "0000001001", "0000000111", "0000001111"))

# Network k of its shape (its own seed); missing cells coded -99.
draw <- function(k) {
  if (family == "X") return(given_nets[[k]])
  if (family == "M") return(list(clustersmissing, blocks)[[k]])
  cs <- cases[k, ]
  set.seed(seed_draw + k)
  N <- cs$N
  if (!is.null(cs$twin) && cs$twin > 0) {
    # the network of case TWIN with its persons numbered otherwise
    order <- sample(N)
    return(draw(cs$twin)[order, order])
  }
  P <- matrix(0, N, N)
  half <- ceiling(N / 2)
  if (cs$shape == "clusters") {
    g <- rep(1:2, c(half, N - half))
    P <- ifelse(outer(g, g, "=="), 0.85, 0.04)
  } else if (cs$shape == "star") {
    P[1, ] <- 0.9; P[, 1] <- 0.9
    P[-1, -1] <- 0.03
  } else if (cs$shape == "coreperiphery") {
    core <- seq_len(N) <= 5
    P <- ifelse(outer(core, core, "&"), 0.9, ifelse(outer(core, core, "|"), 0.35, 0.03))
  } else if (cs$shape == "chain") {
    gap <- abs(outer(seq_len(N), seq_len(N), "-"))
    P <- ifelse(gap == 1, 0.9, ifelse(gap == 2, 0.15, 0.01))
  } else if (cs$shape == "sparse") {
    active <- seq_len(N) <= N - 4
    P <- ifelse(outer(active, active, "&"), 0.12, 0)
  } else if (cs$shape == "dense") {
    P[] <- 0.9
  } else if (cs$shape == "missing") {
    x <- runif(N)
    P <- 0.8 * exp(-3 * abs(outer(x, x, "-")))
  } else if (cs$shape == "mutual") {
    pair <- (seq_len(N) + 1) %/% 2
    P <- ifelse(outer(pair, pair, "=="), 0.95, 0.05)
  } else if (cs$shape %in% c("ring", "smallworld")) {
    gap <- abs(outer(seq_len(N), seq_len(N), "-"))
    gap <- pmin(gap, N - gap)
    P <- ifelse(gap >= 1 & gap <= 2, 0.9, if (cs$shape == "ring") 0.02 else 0.08)
  } else if (cs$shape == "bipartite") {
    side <- seq_len(N) <= N / 2
    P <- ifelse(outer(side, side, "!="), 0.7, 0.05)
  } else if (cs$shape == "ranking") {
    P <- ifelse(outer(seq_len(N), seq_len(N), ">"), 0.6, 0)
  } else if (cs$shape == "nested") {
    level <- pmin(3, (seq_len(N) - 1) %/% ceiling(N / 4) + 1)
    P <- c(0.95, 0.6, 0.2)[pmax(outer(level, level, pmax), 1)]
    P <- matrix(P, N, N)
  } else if (cs$shape == "halfmissing") {
    x <- runif(N)
    P <- 0.8 * exp(-3 * abs(outer(x, x, "-")))
  } else if (cs$shape == "threeties") {
    P[] <- 0
  } else if (cs$shape == "tree") {
    parent <- c(0, (seq_len(N)[-1]) %/% 2)
    P[] <- 0.02
    P[cbind(seq_len(N)[-1], parent[-1])] <- 0.9
    P[outer(parent, parent, "==") & outer(seq_len(N), seq_len(N), "!=")] <- 0.3
  } else if (cs$shape == "grid") {
    side <- ceiling(sqrt(N))
    gx <- (seq_len(N) - 1) %% side; gy <- (seq_len(N) - 1) %/% side
    step <- abs(outer(gx, gx, "-")) + abs(outer(gy, gy, "-"))
    P <- ifelse(step == 1, 0.85, ifelse(step == 2, 0.1, 0.02))
  } else if (cs$shape == "cycle") {
    ahead <- (outer(seq_len(N), seq_len(N), function(i, j) (j - i) %% N))
    P <- ifelse(ahead == 1, 0.9, ifelse(ahead == 2, 0.3, 0.02))
  } else if (cs$shape == "popular") {
    P[] <- 0.05
    P[, 1:3] <- 0.8
  } else if (cs$shape == "cliques3") {
    g <- rep(1:3, c(ceiling(N / 2), ceiling(N / 3), N - ceiling(N / 2) - ceiling(N / 3)))
    P <- ifelse(outer(g, g, "=="), 0.8, 0.03)
    P[1, N] <- 0.9; P[N, 1] <- 0.9
  } else if (cs$shape == "twolevels") {
    upper <- seq_len(N) <= N / 3
    P <- ifelse(outer(!upper, upper, "&"), 0.7, ifelse(outer(!upper, !upper, "&"), 0.1, 0))
  } else if (cs$shape == "bowtie") {
    # two clusters knotted at person 1, tied to both
    side <- c(0, rep(1:2, length.out = N - 1))
    knot <- side == 0
    P <- ifelse(outer(side, side, "==") | outer(knot, knot, "|"), 0.85, 0.02)
  } else if (cs$shape == "coresend") {
    # a core of 3 that sends to the periphery, which hardly sends back
    core <- seq_len(N) <= 3
    P <- ifelse(outer(core, core, "&"), 0.9, ifelse(outer(core, !core, "&"), 0.8,
                ifelse(outer(!core, core, "&"), 0.05, 0.03)))
  } else if (cs$shape == "ladder") {
    # two parallel chains (rails) of N/2 with a rung at each step
    rail <- (seq_len(N) - 1) %/% ceiling(N / 2)
    step <- (seq_len(N) - 1) %% ceiling(N / 2)
    along <- outer(rail, rail, "==") & abs(outer(step, step, "-")) == 1
    rung <- outer(rail, rail, "!=") & outer(step, step, "==")
    P <- ifelse(along | rung, 0.9, 0.02)
  } else if (cs$shape == "wheel") {
    # a hub tied to all, the rim a cycle
    rim <- seq_len(N) - 1
    gap <- abs(outer(rim, rim, "-"))
    gap <- pmin(gap, (N - 1) - gap)
    P <- ifelse(gap == 1, 0.9, 0.03)
    P[1, ] <- 0.9; P[, 1] <- 0.9
  } else if (cs$shape == "random05") {
    P[] <- 0.5
  } else if (cs$shape == "isolatehub") {
    # person 1 tied to all both ways, person N tied to no one
    P[] <- 0.2
    P[1, ] <- 1; P[, 1] <- 1
    P[N, ] <- 0; P[, N] <- 0
  } else if (cs$shape == "communities3") {
    g <- ceiling(seq_len(N) * 3 / N)
    P <- ifelse(outer(g, g, "=="), 0.5, 0.06)
  } else if (cs$shape == "twostars") {
    # two stars, hubs 1 and HALF + 1, joined through a leaf of the first (person 2)
    hub2 <- half + 1
    P[] <- 0.02
    P[1, 2:half] <- 0.9; P[2:half, 1] <- 0.9
    P[hub2, (hub2 + 1):N] <- 0.9; P[(hub2 + 1):N, hub2] <- 0.9
    P[2, hub2] <- 0.9; P[hub2, 2] <- 0.9
  } else if (cs$shape == "nearbipartite") {
    side <- seq_len(N) <= N / 2
    P <- ifelse(outer(side, side, "!="), 0.92, 0.03)
  } else if (cs$shape == "trilattice") {
    # a triangular lattice: each point tied to its right, lower and lower-right neighbours
    side <- ceiling(sqrt(N))
    gx <- (seq_len(N) - 1) %% side; gy <- (seq_len(N) - 1) %/% side
    dx <- outer(gx, gx, "-"); dy <- outer(gy, gy, "-")
    near <- (abs(dx) + abs(dy) == 1) | (dx == dy & abs(dx) == 1)
    P <- ifelse(near, 0.85, 0.02)
  } else if (cs$shape == "isolatescore") {
    # a dense core of the first three fifths, the rest tied to no one
    core <- seq_len(N) <= ceiling(0.6 * N)
    P <- ifelse(outer(core, core, "&"), 0.8, 0)
  } else if (cs$shape == "club5") {
    # a club of 5, everyone else tied both ways to one member
    club <- seq_len(N) <= 5
    member <- (seq_len(N) - 1) %% 5 + 1
    P <- ifelse(outer(club, club, "&"), 0.9, 0.02)
    for (i in which(!club)) { P[i, member[i]] <- 0.95; P[member[i], i] <- 0.95 }
  } else if (cs$shape == "orderreversals") {
    # ties up a strict order, a few the other way
    P <- ifelse(outer(seq_len(N), seq_len(N), ">"), 0.7, 0.08)
  } else if (cs$shape == "twocycles") {
    # two long cycles, mutual ties between neighbours, one bridge
    g <- rep(1:2, c(half, N - half))
    pos <- ifelse(g == 1, seq_len(N), seq_len(N) - half)
    len <- ifelse(g == 1, half, N - half)
    gap <- abs(outer(pos, pos, "-"))
    gap <- pmin(gap, outer(len, len, pmin) - gap)
    P <- ifelse(outer(g, g, "==") & gap == 1, 0.95, 0.01)
    P[1, half + 1] <- 0.95; P[half + 1, 1] <- 0.95
  } else if (cs$shape == "regular") {
    # 4-regular: ties to the two neighbours on each side, none changed, none missing
    gap <- abs(outer(seq_len(N), seq_len(N), "-"))
    gap <- pmin(gap, N - gap)
    return(matrix(as.integer(gap >= 1 & gap <= 2), N, N))
  } else if (cs$shape == "nextrank") {
    # ties only from each rank to the next
    P <- ifelse(outer(seq_len(N), seq_len(N), function(i, j) j == i + 1), 0.9, 0)
  }
  M <- matrix(as.integer(runif(N * N) < P), N, N)
  if (cs$shape == "threeties") M[cbind(c(1, 2, 5), c(2, 3, 7))] <- 1L
  if (!cs$diag) diag(M) <- 0
  share <- if (!is.null(cs$miss)) cs$miss else if (cs$shape == "missing") 0.35 else
    if (cs$shape == "halfmissing") 0.5 else 0.02
  miss <- which(row(M) != col(M) & runif(N * N) < share)
  M[miss] <- -99L
  M
}

nets <- lapply(seq_len(nrow(cases)), draw)

# The data files: group 1, persons 100 + i; self records where the diagonal is scored.
for (k in seq_len(nrow(cases))) {
  M <- nets[[k]]; N <- nrow(M)
  lines <- c("$NVAR:  1", "Group Ego Alter TIE")
  for (i in 1:N) for (j in 1:N) if (i != j || cases$diag[k])
    lines <- c(lines, sprintf("%d %d %d %d", 1, 100 + i, 100 + j, M[i, j]))
  writeLines(lines, file.path("..", "data", paste0(cases$file[k], ".dat")))
}

# The independent descents from a program's end: BFGS at reltol 1e-12 with
# each alpha (and DELTA) written as exp(theta) (200 iterations, and run out to
# 5000), optim's Nelder-Mead then BFGS on the same scale, and each person
# moved along each axis (the vertical one too) from a thousandth of the spread,
# doubling, with its alpha refitted by optimize() at each step. PAR is in this
# script's packing (item 15: alphas twice the program's, see pieces). Each
# descent's gain below the end's value, and the CPU seconds they took.
descents_from <- function(par, M, horiz, ndim, pfix, diag) {
  N <- nrow(M)
  f <- function(x) negll(x, M, horiz, ndim, pfix, diag)
  gr <- function(x) gradll(x, M, horiz, ndim, pfix, diag)
  at <- f(par)
  ia <- (if (!horiz) N - 1 else 0) + ndim * (N - 1) + 1:N
  if (diag) ia <- c(ia, length(par))
  to <- function(th) { x <- th; x[ia] <- exp(th[ia]); x }
  from <- function(x) { th <- x; th[ia] <- log(pmax(x[ia], AFLOOR)); th }
  fl <- function(th) f(to(th))
  gl <- function(th) { g <- gr(to(th)); g[ia] <- g[ia] * exp(th[ia]); g }
  t0 <- proc.time()[["elapsed"]]
  b200 <- optim(from(par), fl, gl, method = "BFGS", control = list(maxit = 200, reltol = 1e-12))
  bout <- optim(b200$par, fl, gl, method = "BFGS", control = list(maxit = 5000, reltol = 1e-12))
  nm <- optim(from(par), fl, method = "Nelder-Mead")
  nm <- optim(nm$par, fl, gl, method = "BFGS", control = list(maxit = 5000, reltol = 1e-12))
  m <- unpack(par, N, horiz, ndim, pfix, diag)
  spread <- max(c(if (!horiz) diff(range(m$a)), apply(m$b, 2, function(v) diff(range(v)))), 0)
  if (!(spread > 0)) spread <- 1
  person <- at
  for (i in 1:N) for (d in (if (horiz) 1 else 0):ndim) for (s in c(1, -1)) for (k in 0:23) {
    x <- par
    h <- s * 1e-3 * spread * 2^k
    if (i >= 2) {
      at_i <- if (d == 0) i - 1 else (if (!horiz) N - 1 else 0) + (d - 1) * (N - 1) + i - 1
      x[at_i] <- x[at_i] + h
    } else {
      # person 1 is the anchor: everyone else moves the other way
      block <- if (d == 0) 1:(N - 1) else (if (!horiz) N - 1 else 0) + (d - 1) * (N - 1) + 1:(N - 1)
      x[block] <- x[block] - h
    }
    if (!horiz && d == 0) { mm <- unpack(x, N, horiz, ndim, pfix, diag); if (diff(range(mm$a)) > 70) break }
    ai <- ia[i]
    u0 <- log(max(x[ai], AFLOOR))
    o <- optimize(function(u) { y <- x; y[ai] <- exp(u); f(y) }, c(u0 - 30, u0 + 30))
    person <- min(person, o$objective, f(x))
  }
  c(bfgs200 = at - b200$value, bfgs_out = at - bout$value, nm_bfgs = at - nm$value, person = at - person,
    cpu = proc.time()[["elapsed"]] - t0)
}

# Rscript spatial_dichotomous_shapes.R <family> descend ENDS: the descents
# from each end of the file ENDS (lines "k value par1 par2 ...", the program's
# end of case k in this script's packing).
if (length(args) > 2 && args[2] == "descend") {
  for (line in readLines(args[3])) {
    v <- as.numeric(strsplit(trimws(line), " +")[[1]])
    k <- v[1]; cs <- cases[k, ]; M <- nets[[k]]
    g <- descents_from(v[-(1:2)], M, cs$item == 15, cs$ndim, cs$p, cs$diag)
    cat(sprintf("case %2d: end %.5f; gains: BFGS log alphas 200 it %.5f, run out %.5f; Nelder-Mead then BFGS %.5f; persons %.5f; %.1f s\n",
                k, v[2], g[["bfgs200"]], g[["bfgs_out"]], g[["nm_bfgs"]], g[["person"]], g[["cpu"]]))
  }
  quit(save = "no")
}

todo <- if (length(args) > 1) as.integer(args[-1]) else seq_len(nrow(cases))
for (k in todo) {
  cs <- cases[k, ]; M <- nets[[k]]; N <- nrow(M); horiz <- cs$item == 15
  rows <- rowSums(ifelse(M == -99, 0, M))
  # Where every row has the same mass the program fits one alpha for all
  # rows, and so does optim here (families L and later; the circulants of X
  # were minimised with one alpha a row).
  one <- all(rows == rows[1]) && !(family %in% c("D", "E", "F", "G", "H", "I", "J", "K", "X"))
  ia <- (if (!horiz) N - 1 else 0) + cs$ndim * (N - 1) + 1:N
  widen <- function(x) if (one) append(x[-ia[1]], rep(x[ia[1]], N), ia[1] - 1) else x
  narrow <- function(x) if (one) x[-ia[-1]] else x
  f <- function(x) negll(widen(x), M, horiz, cs$ndim, cs$p, cs$diag)
  gr <- function(x) {
    g <- gradll(widen(x), M, horiz, cs$ndim, cs$p, cs$diag)
    if (one) { g[ia[1]] <- sum(g[ia]); g <- g[-ia[-1]] }
    g
  }
  set.seed(seed_optim + k)
  best <- Inf
  for (start in seq_len(NSTARTS) - 1) {
    par <- if (start == 0) nullstart(M, horiz, cs$ndim, cs$p, cs$diag) else
      c(if (!horiz) 1 + rnorm(N - 1), 1 + rnorm(cs$ndim * (N - 1)), runif(N, 0.5, 2.5),
        if (is.na(cs$p)) runif(1, 1.2, 3), if (cs$diag) runif(1, 0.5, 2))
    par <- narrow(par)
    fit <- optim(par, f, gr, method = "BFGS", control = list(maxit = 5000, reltol = 1e-12))
    fit <- optim(fit$par, f, method = "Nelder-Mead", control = list(maxit = 20000, reltol = 1e-12))
    fit <- optim(fit$par, f, gr, method = "BFGS", control = list(maxit = 5000, reltol = 1e-12))
    best <- min(best, fit$value)
  }
  cat(sprintf("case %2d: %s %s, N = %d, item %d, %d dim, p %s, diagonal %s: best of %d starts %.4f, null model %.5f%s\n",
              k, cs$file, cs$shape, N, cs$item, cs$ndim, if (is.na(cs$p)) "free" else format(cs$p),
              if (cs$diag) "fitted" else "excluded", NSTARTS, best, nullmodel(M),
              if (one) " (all rows have the same mass: one alpha)" else
                if (all(rows == rows[1])) " (all rows have the same mass)" else ""))
}
