# Independent descents from the ends of the dichotomous spatial fits of
# tests/spatial/space_family_test.cpp. The family test, run with
# KEBO_FAMILY_ENDS=FOLDER, writes each fit's end to FOLDER/<case>.end (the
# case, the printed final value and verdict, the fit's CPU seconds, p, and the
# individual-scores records at full precision). This script reads each end
# and its network (tests/sessions/data/<file>.dat), evaluates minus the
# log-likelihood there with the model written out below, and descends from
# the end:
#   (a) BFGS at reltol 1e-12 with each alpha as log(alpha) (and p as log p
#       where it is free, DELTA as log DELTA where the diagonal is fitted;
#       positions as they are), 200 iterations, then run out (5000 more at a
#       time until a round gains nothing);
#   (b) optim's Nelder-Mead with its default control, then BFGS as in (a)
#       from where it stopped; and the same with each position in units of
#       its axis's range (the lower of the two kept);
#       where every row of the network has the same total (the sum of its
#       codes, the missing code -99 left out) the program fits one alpha for
#       all rows ("All rows have same mass; alpha is hence fixed."), and so
#       do these descents: one log(alpha) in the vector;
#   (c) each person moved alone along each axis (the vertical one too in
#       item 14), both ways, from a thousandth of the layout's spread (the
#       largest interquartile range of an axis), doubling until past twice the
#       whole range, its alpha refitted at each step by optimize() on
#       log(alpha) (with one alpha for all rows it stays as it is); the
#       lowest value kept.
#   (d) the whole horizontal layout stretched about person 1 by 2^(1/4),
#       2^(2/4), ..., 16, then 32, ..., 2^30 (and drawn together by the
#       inverses, to 2^-30), every alpha (the one alpha where all rows have
#       the same mass) and DELTA (where the diagonal is fitted) refitted at
#       each factor (passes of optimize() on their logarithms over each row's
#       cells, until a pass lowers the value by no more than 1e-8, 20 at most) from
#       three starts, the lowest kept: those of the factor
#       before, the end's own, and the end's rescaled (every alpha times the
#       factor to the power 1/p, DELTA over it; the refit has more than one
#       fixed point where probabilities meet their bounds, and each start can
#       end at another): how far below R's value at the end the layout lies
#       at 2^30 and at 2^-30, whether the value falls all the way there, and
#       how far below it lies at its lowest finite factor (a side that falls
#       all the way to its far edge left out); where the fit printed a
#       stretch line for one dimension alone ("dimension D of the horizontal
#       layout"), that dimension is stretched alone as well.
# Each descent's gain below R's value at the end is tabled with the fit's
# verdict. The checks: a "Converged" end gains at most 0.001 by every
# descent (a to c, and (d) at a finite factor), and a "Stopped" end whose
# line says that no descent from the end lowers the value by more than 0.001
# (the .end file's "claim 1") by (a) in 200 iterations, (b) and (d) at a
# finite factor (the others follow drifting persons outward); a "Stopped" end's printed value is within
# 0.1 of the lowest any descent reaches; the stretch line ("The value printed still
# falls as ... (at 2^30 times its size it lies F lower)"), whatever the
# verdict, is printed where and only where (d) lies more than 0.001 below the
# end at the far edge it names, after a fall all the way there, and F is
# that fall to within STRETCH_TOL (the printed value and F have five
# decimals; the refits differ in their last digits).
#
# The model: pr(i,j) = A_i B_ij / (1 + (1 + S_ij)^(1/p^2)), A_i = alpha_i
# (0.001 in single precision where alpha_i <= 0), B_ij = plogis(a_i - a_j) in
# item 14 and 1 in item 15, S_ij = sum_d |b_id - b_jd|^p; on a fitted diagonal
# the cell (i,i) has S = 0 and B = plogis(0) (item 14) or 1 (item 15) and is
# multiplied by DELTA, one value for all persons. A pr at or below 0 is
# scored as F9 and one at or above 1 as 1 - F9 (any other pr as it is, even
# within F9 of 0 or 1); a tie adds -log pr, a 0 or 2 adds -log(1 - pr), any other code
# (missing, -99) nothing; the diagonal counts only where it is fitted. Two
# vertical positions more than 70 apart are a wall (a large value). The
# records do not hold DELTA, and they are centred (far out, a centred layout
# loses the last digits of its differences): where the .end file holds the
# end itself ("delta" and a "person i alpha a b..." line a person, uncentred,
# as the fit ended), the descents start there, which the table notes;
# otherwise at the records, DELTA at a diagonal end refitted (a
# one-dimensional minimisation with everything else at the end), which the
# table notes too; R's value at such an end is then at most the program's.
#
# Run (from any folder):
#   Rscript spatial_dichotomous_descents.R FOLDER NAME...   the named ends
#       (FOLDER/NAME.end); each writes FOLDER/NAME.desc and prints its line
#   Rscript spatial_dichotomous_descents.R FOLDER            every end without
#       a .desc yet, then the table of all of FOLDER's .desc files and the checks
# tests/sessions/reference/spatial_family_descents.sh runs the fits and this
# script three cases at a time.
F9 <- 9.999999717180685e-10        # the probability bound (single-precision 1e-9)
AFLOOR <- 0.0010000000474974513    # the alpha floor (single-precision 0.001)
WALL <- 70                         # the largest vertical difference
# Whether vertical positions A lie more than WALL apart. The records are
# centred, which can put a range the program holds at exactly 70 a few ulps
# above it, so the wall stands a relative 1e-12 further out.
over_wall <- function(a) diff(range(a)) > WALL * (1 + 1e-12)
CONVERGED_GAIN <- 0.001            # what a converged end may lose to a descent
STOPPED_GAP <- 0.1                 # how far above the lowest a stopped end may be
STRETCH_TOL <- 2e-4                # how far the printed stretch fall may lie from (d)'s
FAR_LEVEL <- 1e-6                  # how far above a side's lowest its far edge may lie and still be where it falls to

# ---------------------------------------------------------------- the ends ---
read_end <- function(path) {
  lines <- readLines(path)
  at <- which(lines == "records")
  stopifnot(length(at) == 1)
  kv <- lines[seq_len(at - 1)]
  # The end itself, uncentred: "person i alpha a b(1) ... b(ndim)".
  persons <- kv[startsWith(kv, "person ")]
  kv <- kv[!startsWith(kv, "person ")]
  key <- sub(" .*$", "", kv)
  val <- sub("^[^ ]+ ?", "", kv)
  e <- as.list(setNames(val, key))
  for (k in c("group", "N", "item", "ndim", "fixp", "quasi")) e[[k]] <- as.integer(e[[k]])
  for (k in c("final", "cpu", "p")) e[[k]] <- as.numeric(e[[k]])
  if (!is.null(e$delta)) e$delta <- as.numeric(e$delta)
  e$claim <- !is.null(e$claim) && e$claim == "1"
  if (is.null(e$stretch)) e$stretch <- "-"
  e$horiz <- e$item == 15
  N <- e$N; nd <- e$ndim
  rec <- lines[(at + 1):length(lines)]
  rec <- rec[nzchar(trimws(rec))]
  stopifnot(length(rec) == N)
  v <- t(sapply(strsplit(trimws(rec), " +"), as.numeric))
  stopifnot(all(v[, 2] == seq_len(N)))
  e$alpha <- v[, 4]
  e$a <- if (e$horiz) rep(0, N) else v[, 5]
  first_b <- if (e$horiz) 5 else 7
  e$b <- matrix(v[, first_b:(first_b + nd - 1)], N, nd)
  if (length(persons)) {
    u <- t(sapply(strsplit(trimws(persons), " +"), function(x) as.numeric(x[-1])))
    stopifnot(nrow(u) == N, all(u[, 1] == seq_len(N)))
    e$uncentred <- list(alpha = u[, 2], a = if (e$horiz) rep(0, N) else u[, 3], b = matrix(u[, 4:(3 + nd)], N, nd))
  }
  e
}

# The network of the end's group: records group ego alter tie after two header
# lines, persons 100 group + i; a cell without a record is 0.
read_network <- function(e) {
  d <- read.table(file.path(e$data, paste0(e$file, ".dat")), skip = 2)
  d <- d[d[, 1] == e$group, ]
  M <- matrix(0L, e$N, e$N)
  i <- d[, 2] - 100 * e$group; j <- d[, 3] - 100 * e$group
  keep <- i >= 1 & i <= e$N & j >= 1 & j <= e$N
  M[cbind(i[keep], j[keep])] <- as.integer(d[keep, 4])
  M
}

# Whether every row of M has the same total (its codes summed, the missing
# code -99 left out): the program then fits one alpha for all rows.
same_mass <- function(M) length(unique(rowSums(ifelse(M == -99L, 0L, M)))) == 1

# ------------------------------------------------------------ the model ------
# log(1 + S) from the logarithms of the terms, p log|b_id - b_jd| (absolute
# differences AD, one array per dimension), by log-sum-exp: finite wherever
# the positions and p are, where S itself passes the largest double (p = 100
# and a distance of 1000).
log1p_sum <- function(ad, p) {
  l <- lapply(ad, function(a) ifelse(a > 0, p * log(a), -Inf))
  m <- Reduce(pmax, l, 0 * ad[[1]])
  s <- exp(-m)
  for (x in l) s <- s + exp(x - m)
  m + log(s)
}

# A state: alpha (N), a (N), b (N x ndim), p, delta.
probabilities <- function(st, horiz, diagfit) {
  N <- length(st$alpha); p <- st$p
  ad <- lapply(seq_len(ncol(st$b)), function(d) abs(outer(st$b[, d], st$b[, d], "-")))
  L <- log1p_sum(ad, p)
  A <- ifelse(st$alpha > 0, st$alpha, AFLOOR)
  B <- if (horiz) matrix(1, N, N) else plogis(outer(st$a, st$a, "-"))
  w <- exp(L / p^2)
  pr <- A * B / (1 + w)
  if (diagfit) diag(pr) <- diag(pr) * st$delta
  list(ad = ad, L = L, B = B, w = w, pr = pr)
}

scored <- function(M, diagfit) (M == 0 | M == 1 | M == 2) & (diagfit | row(M) != col(M))

cell_terms <- function(pr, y) {
  pr <- ifelse(pr <= 0, F9, ifelse(pr >= 1, 1 - F9, pr))
  ifelse(y == 1, -log(pr), -log(1 - pr))
}

negll_state <- function(st, M, horiz, diagfit) {
  if (!is.finite(st$p) || st$p <= 0) return(1e10)
  if (!horiz && over_wall(st$a)) return(1e10)
  pr <- probabilities(st, horiz, diagfit)$pr
  use <- scored(M, diagfit)
  if (any(!is.finite(pr[use]))) return(1e10)
  sum(cell_terms(pr[use], M[use]))
}

# The vector the descents see: a_2..a_N (item 14), b_2..b_N of each dimension
# (person 1 stays where the end has it: the model depends on differences
# alone), log alpha_1..N, log p (free), log DELTA (diagonal fitted).
layout <- function(e) {
  N <- e$N
  ia <- if (!e$horiz) seq_len(N - 1) else integer(0)
  off <- length(ia)
  ib <- lapply(seq_len(e$ndim), function(d) off + (d - 1) * (N - 1) + seq_len(N - 1))
  off <- off + e$ndim * (N - 1)
  nal <- if (isTRUE(e$one_alpha)) 1 else N
  ial <- off + seq_len(nal); off <- off + nal
  ip <- if (e$fixp == 0) { off <- off + 1; off } else integer(0)
  idl <- if (e$quasi == 0) { off <- off + 1; off } else integer(0)
  list(ia = ia, ib = ib, ial = ial, ip = ip, idl = idl, n = off)
}

unpack <- function(th, L, base) {
  st <- base
  if (length(L$ia)) st$a[-1] <- th[L$ia]
  for (d in seq_along(L$ib)) st$b[-1, d] <- th[L$ib[[d]]]
  st$alpha <- rep_len(exp(th[L$ial]), length(st$alpha))
  if (length(L$ip)) st$p <- exp(th[L$ip])
  if (length(L$idl)) st$delta <- exp(th[L$idl])
  st
}

pack <- function(st, L) {
  th <- numeric(L$n)
  if (length(L$ia)) th[L$ia] <- st$a[-1]
  for (d in seq_along(L$ib)) th[L$ib[[d]]] <- st$b[-1, d]
  th[L$ial] <- log(ifelse(st$alpha > 0, st$alpha, AFLOOR))[seq_along(L$ial)]
  if (length(L$ip)) th[L$ip] <- log(st$p)
  if (length(L$idl)) th[L$idl] <- log(st$delta)
  th
}

# The gradient of negll_state in the packed vector, worked out by hand: with
# g = d(-ll)/d pr = -y/pr + (1-y)/(1-pr), 0 where pr is at or below 0 and
# where it is within F9 of 1 or above: there a step of any length sees the
# term as flat (a tie's within 1e-9 of the bound's, a non-tie's dropping to
# it at 1), so the descents step past such a cell rather than by its last
# 1e-9 (the value they step on stays the model's own),
#   d pr/d a_i = pr (1 - B) = -d pr/d a_j (item 14),
#   d pr/d b_id = -pr/(1+w) w/(p (1+S)) |b_id - b_jd|^(p-1) sign(b_id - b_jd) = -d pr/d b_jd,
#   d pr/d log alpha_i = pr,
#   d pr/d log p = -p pr/(1+w) w (T/(p^2 (1+S)) - 2 log(1+S)/p^3), T = sum_d |b_id - b_jd|^p log|b_id - b_jd|,
#   d pr/d log DELTA = pr on the diagonal;
# each ratio to 1 + S from the logarithms: |b_id - b_jd|^q / (1 + S) =
# exp(q log|b_id - b_jd| - log(1 + S)).
gradient_state <- function(st, L, M, horiz, diagfit) {
  q <- probabilities(st, horiz, diagfit)
  p <- st$p; pr <- q$pr
  use <- scored(M, diagfit) & pr > 0 & pr < 1 - F9
  g <- ifelse(M == 1, -1 / pr, 1 / (1 - pr))
  g[!use] <- 0
  out <- numeric(L$n)
  if (length(L$ia)) {
    v <- g * pr * (1 - q$B)
    out[L$ia] <- (rowSums(v) - colSums(v))[-1]
  }
  common <- -pr / (1 + q$w) * q$w / p
  Tsum <- 0  # T / (1 + S)
  for (d in seq_along(L$ib)) {
    dd <- outer(st$b[, d], st$b[, d], "-")
    ad <- q$ad[[d]]
    v <- g * common * ifelse(ad == 0, 0, exp((p - 1) * log(ad) - q$L) * sign(dd))
    out[L$ib[[d]]] <- (rowSums(v) - colSums(v))[-1]
    if (length(L$ip)) Tsum <- Tsum + ifelse(ad > 0, exp(p * log(ad) - q$L) * log(ad), 0)
  }
  by_row <- rowSums(g * pr)
  out[L$ial] <- if (length(L$ial) < length(by_row)) sum(by_row) else by_row
  if (length(L$ip)) {
    dp <- -pr / (1 + q$w) * q$w * (Tsum / p^2 - 2 * q$L / p^3)
    out[L$ip] <- p * sum(g * dp)
  }
  if (length(L$idl)) out[L$idl] <- sum(diag(g) * diag(pr))
  out
}

# The terms of the cells of row I and column I at state ST (the part of the
# value a move of person I changes).
person_terms <- function(st, i, M, horiz, diagfit) {
  N <- length(st$alpha); p <- st$p
  ad <- lapply(seq_len(ncol(st$b)), function(d) abs(st$b[, d] - st$b[i, d]))
  w <- exp(log1p_sum(ad, p) / p^2)
  A <- ifelse(st$alpha > 0, st$alpha, AFLOOR)
  Bout <- if (horiz) rep(1, N) else plogis(st$a[i] - st$a)
  Bin <- if (horiz) rep(1, N) else plogis(st$a - st$a[i])
  out <- A[i] * Bout / (1 + w)     # cells (i, j)
  inn <- A * Bin / (1 + w)         # cells (j, i)
  if (diagfit) out[i] <- out[i] * st$delta
  use_out <- scored(M, diagfit)[i, ]
  use_in <- scored(M, diagfit)[, i]
  use_in[i] <- FALSE               # the diagonal cell counted once
  prs <- c(out[use_out], inn[use_in])
  if (any(!is.finite(prs))) return(Inf)
  sum(cell_terms(out[use_out], M[i, use_out])) + sum(cell_terms(inn[use_in], M[use_in, i]))
}

# ------------------------------------------------------------ the descents ---
# The minimum of FN over [CENTRE - HALF, CENTRE + HALF]: a grid of STEP, then
# optimize() within a step of the grid's lowest point (the value may be flat
# over long stretches where probabilities pass their bounds, where optimize()
# alone can stall). Returns list(minimum, objective).
minimise_1d <- function(fn, centre, half, step, tol = 1e-10) {
  u <- centre + seq(-half, half, by = step)
  v <- vapply(u, fn, 0)
  k <- which.min(v)
  o <- optimize(fn, c(u[k] - step, u[k] + step), tol = tol)
  if (o$objective < v[k]) o else list(minimum = u[k], objective = v[k])
}

descend <- function(e, M) {
  t0 <- proc.time()
  e$one_alpha <- same_mass(M)
  horiz <- e$horiz; diagfit <- e$quasi == 0
  base <- list(alpha = e$alpha, a = e$a, b = e$b, p = e$p, delta = 1)
  notes <- character(0)
  if (!is.null(e$uncentred)) {
    base$alpha <- e$uncentred$alpha; base$a <- e$uncentred$a; base$b <- e$uncentred$b
    if (diagfit) base$delta <- e$delta
    notes <- c(notes, "the end uncentred")
  } else if (diagfit) {
    # DELTA is not in the records: refitted with everything else at the end.
    o <- minimise_1d(function(u) { s <- base; s$delta <- exp(u); negll_state(s, M, horiz, TRUE) },
                     0, 60, 0.25, tol = 1e-12)
    base$delta <- exp(o$minimum)
    notes <- c(notes, sprintf("DELTA refitted %.6g", base$delta))
  }
  L <- layout(e)
  f <- function(th) negll_state(unpack(th, L, base), M, horiz, diagfit)
  gr <- function(th) gradient_state(unpack(th, L, base), L, M, horiz, diagfit)
  th0 <- pack(base, L)
  at <- f(th0)

  # The analytic gradient against central differences, near the end but off
  # the bounds of the probabilities (where the value has kinks): each row's
  # alpha scaled so that its largest probability is 1/2, positions moved a
  # little, vertical positions drawn in a tenth.
  chk <- base
  prs <- probabilities(base, horiz, diagfit)$pr
  chk$alpha <- ifelse(base$alpha > 0, base$alpha, AFLOOR) * 0.5 / apply(prs, 1, max)
  chk$b <- chk$b + 0.01 * sd(c(chk$b, 1)) * sin(seq_along(chk$b))
  if (!horiz) chk$a <- 0.9 * chk$a + 0.01 * cos(seq_along(chk$a))  # off the wall too
  thc <- pack(chk, L)
  fc <- function(th) negll_state(unpack(th, L, chk), M, horiz, diagfit)
  num <- sapply(seq_along(thc), function(k) {
    h <- 1e-6 * max(1, abs(thc[k]))
    x1 <- thc; x2 <- thc; x1[k] <- x1[k] + h; x2[k] <- x2[k] - h
    (fc(x1) - fc(x2)) / (2 * h)
  })
  an <- gradient_state(unpack(thc, L, chk), L, M, horiz, diagfit)
  gradient_error <- max(abs(an - num) / pmax(1, abs(num)))

  opt <- function(th, maxit, method = "BFGS") {
    if (method == "BFGS") optim(th, f, gr, method = "BFGS", control = list(maxit = maxit, reltol = 1e-12))
    else optim(th, f, method = "Nelder-Mead")
  }
  # (a) BFGS, 200 iterations, then run out.
  a200 <- opt(th0, 200)
  cur <- a200
  for (round in 1:20) {
    nxt <- opt(cur$par, 5000)
    gained <- cur$value - nxt$value
    if (nxt$value < cur$value) cur <- nxt
    if (!(gained > 1e-9)) break
  }
  aout <- cur
  # (b) Nelder-Mead (optim's defaults), then BFGS from its end; and the same
  # with each position in units of its axis's range (the persons' largest
  # coordinate on the axis less the smallest, 1 where that is 0).
  nm <- opt(th0, 500, "Nelder-Mead")
  nmb <- opt(nm$par, 5000)
  unit <- rep(1, L$n)
  axis_unit <- function(v) { r <- diff(range(v)); if (is.finite(r) && r > 0) r else 1 }
  if (length(L$ia)) unit[L$ia] <- axis_unit(base$a)
  for (d in seq_along(L$ib)) unit[L$ib[[d]]] <- axis_unit(base$b[, d])
  fu <- function(z) f(z * unit)
  gu <- function(z) gr(z * unit) * unit
  nmu <- optim(th0 / unit, fu, method = "Nelder-Mead")
  nmub <- optim(nmu$par, fu, gu, method = "BFGS", control = list(maxit = 5000, reltol = 1e-12))
  b_value <- min(nm$value, nmb$value, nmu$value, nmub$value)

  # (c) Each person alone along each axis with its alpha refitted.
  N <- e$N
  spread_small <- max(c(if (!horiz) IQR(base$a), apply(base$b, 2, IQR)))
  spread_full <- max(c(if (!horiz) diff(range(base$a)), apply(base$b, 2, function(v) diff(range(v)))))
  if (!(spread_small > 0)) spread_small <- spread_full
  if (!(spread_small > 0)) spread_small <- 1
  top <- 2 * max(spread_full, spread_small)
  person_low <- at; person_best <- base; person_what <- ""
  for (i in seq_len(N)) {
    here <- person_terms(base, i, M, horiz, diagfit)
    u0 <- log(ifelse(base$alpha[i] > 0, base$alpha[i], AFLOOR))
    value_with <- function(s) {
      if (!horiz && over_wall(s$a)) return(Inf)
      at - here + person_terms(s, i, M, horiz, diagfit)
    }
    # The lowest of the move S with the person's alpha as it is and refitted;
    # the best state so far is kept to be evaluated whole at the end.
    refit <- function(s, what) {
      v <- value_with(s)
      o <- if (e$one_alpha) list(objective = Inf)
           else minimise_1d(function(u) { s$alpha[i] <- exp(u); value_with(s) }, u0, 30, 2, tol = 1e-8)
      if (is.finite(o$objective) && o$objective < v) { s$alpha[i] <- exp(o$minimum); v <- o$objective }
      if (is.finite(v) && v < person_low - 1e-12) {
        person_low <<- v; person_best <<- s
        person_what <<- sprintf("c: person %d %s, alpha %.4g", i, what, s$alpha[i])
      }
      v
    }
    refit(base, "not moved")
    for (d in (if (horiz) 1 else 0):e$ndim) for (sgn in c(1, -1)) {
      h <- 1e-3 * spread_small
      while (h <= top || h <= 1e-3 * spread_small * 2^23) {
        s <- base
        if (d == 0) s$a[i] <- s$a[i] + sgn * h else s$b[i, d] <- s$b[i, d] + sgn * h
        if (d == 0 && over_wall(s$a)) break
        refit(s, sprintf("%s %+.4g", if (d == 0) "a" else paste0("b", d), sgn * h))
        h <- 2 * h
      }
    }
  }
  # The lowest move evaluated whole (the moves were valued by the terms of
  # the moved person's row and column alone).
  person_low <- negll_state(person_best, M, horiz, diagfit)
  if (at - person_low > 1e-6) notes <- c(notes, person_what)
  d <- stretches(e, M, base, at)
  cpu <- proc.time() - t0
  lowest <- min(at, a200$value, aout$value, b_value, person_low, at - d$finite)
  list(at = at, a200 = at - a200$value, aout = at - aout$value, b = at - b_value, c = at - person_low,
       lowest = lowest, rcpu = cpu[["user.self"]] + cpu[["sys.self"]], gradient_error = gradient_error,
       notes = paste(notes, collapse = "; "), d = d)
}

# (d) The stretch line told by the fit (the text after "The value printed
# still falls as "; "-" where none): list(axis = 0 for the whole layout or
# the dimension alone, sign = 1 outward or -1 inward, fall), NULL for none.
parse_stretch <- function(text) {
  if (is.null(text) || text == "-" || !nzchar(text)) return(NULL)
  axis <- if (grepl("^dimension [0-9]+ of", text)) as.integer(sub("^dimension ([0-9]+) of.*$", "\\1", text)) else 0L
  sign <- if (grepl("is drawn further together", text)) -1 else 1
  fall <- as.numeric(sub("^.* it lies ([0-9.]+) lower.*$", "\\1", text))
  list(axis = axis, sign = sign, fall = fall)
}

# The most passes of the refit of (d)'s factors.
REFIT_PASSES <- 20

# The factors of (d) on one side, as powers of 2: 1/4 to 4 by quarters, then 5 to 30.
STRETCH_POWERS <- c(seq(0.25, 4, by = 0.25), 5:30)

# The layout of BASE scaled about person 1 by 2^(SIGN k), k = 0 and each of
# STRETCH_POWERS (AXIS 0: every dimension; else that one alone), every alpha
# and DELTA refitted at each factor from three starts, the lowest kept: those
# of the factor before, BASE's own, and BASE's rescaled (alphas times the
# factor to the power 1/p, DELTA over it): the values, k = 0 first.
stretch_values <- function(e, M, base, axis, sign) {
  horiz <- e$horiz; diagfit <- e$quasi == 0
  N <- length(base$alpha)
  use <- scored(M, diagfit)
  refit <- function(st) {
    unit <- st; unit$alpha <- rep(1, N); unit$delta <- 1
    S <- probabilities(unit, horiz, diagfit)$pr  # each cell's probability over its row's alpha (and DELTA)
    D <- function(st) { d <- matrix(1, N, N); if (diagfit) diag(d) <- st$delta; d }
    row_value <- function(i, A, st) { k <- use[i, ]; sum(cell_terms(A * S[i, k] * D(st)[i, k], M[i, k])) }
    # Passes until one lowers the value by no more than 1e-8 (four were too
    # few where the alphas and DELTA must move far together, far out).
    last <- negll_state(st, M, horiz, diagfit)
    for (pass in 1:REFIT_PASSES) {
      if (isTRUE(e$one_alpha)) {
        u0 <- log(max(st$alpha[1], AFLOOR))
        o <- minimise_1d(function(u) sum(vapply(seq_len(N), function(i) row_value(i, exp(u), st), 0)), u0, 6, 0.5)
        st$alpha <- rep(exp(o$minimum), N)
      } else {
        for (i in seq_len(N)) {
          u0 <- log(max(st$alpha[i], AFLOOR))
          o <- minimise_1d(function(u) row_value(i, exp(u), st), u0, 6, 0.5)
          if (o$objective < row_value(i, max(st$alpha[i], AFLOOR), st)) st$alpha[i] <- exp(o$minimum)
        }
      }
      if (diagfit) {
        f_delta <- function(u) { t <- st; t$delta <- exp(u); sum(vapply(seq_len(N), function(i) row_value(i, st$alpha[i], t), 0)) }
        o <- minimise_1d(f_delta, log(st$delta), 6, 0.5)
        if (o$objective < f_delta(log(st$delta))) st$delta <- exp(o$minimum)
      }
      now <- negll_state(st, M, horiz, diagfit)
      if (!(now < last - 1e-8)) break
      last <- now
    }
    st
  }
  dims <- if (axis == 0) seq_len(ncol(base$b)) else axis
  scaled <- function(st, k) {
    for (d in dims) st$b[, d] <- base$b[1, d] + 2^(sign * k) * (base$b[, d] - base$b[1, d])
    st
  }
  st <- refit(base)
  values <- negll_state(st, M, horiz, diagfit)
  for (k in STRETCH_POWERS) {
    own <- scaled(base, k)
    rescaled <- own
    m <- 2^(sign * k / base$p)
    rescaled$alpha <- ifelse(base$alpha > 0, base$alpha * m, base$alpha)
    if (diagfit) rescaled$delta <- base$delta / m
    starts <- list(refit(scaled(st, k)), refit(own), refit(rescaled))
    v <- vapply(starts, function(s) negll_state(s, M, horiz, diagfit), 0)
    st <- starts[[which.min(v)]]
    values <- c(values, min(v))
  }
  values
}

# (d) for the end: the falls below AT at 2^30 and 2^-30 of the whole layout
# and whether each side falls all the way (its value at the far edge is its
# lowest, to FAR_LEVEL: far out the fall levels off toward a limit, and the
# refits' last digits wander), the fall at the lowest finite factor of either
# side (a side that falls all the way left out), and, where the fit told a
# dimension alone, the same for it on the side it named.
stretches <- function(e, M, base, at) {
  told <- parse_stretch(e$stretch)
  side <- function(axis, sign) {
    v <- stretch_values(e, M, base, axis, sign)
    falls_on <- v[length(v)] <= min(v) + FAR_LEVEL
    list(fall = at - v[length(v)], falls_on = falls_on, finite = if (falls_on) 0 else at - min(v))
  }
  out <- list(out = side(0, 1), inn = side(0, -1), told = told)
  out$finite <- max(0, out$out$finite, out$inn$finite)
  if (!is.null(told) && told$axis != 0) out$alone <- side(told$axis, told$sign)
  out
}

# ------------------------------------------------------------ the table ------
FIELDS <- c("name", "N", "verdict", "printed", "R_end", "gain_a200", "gain_a_out", "gain_b_nm_bfgs",
            "gain_c_persons", "lowest", "program_cpu", "R_cpu", "gradient_error", "notes", "stretch_told",
            "stretch_out", "stretch_in", "stretch_alone", "gain_d_finite", "claim")

# (d) in a field: the fall, with "~" where the side does not fall all the way.
stretch_field <- function(s) if (is.null(s)) "-" else sprintf("%.5f%s", s$fall, if (s$falls_on) "" else "~")
told_field <- function(t) {
  if (is.null(t)) return("-")
  sprintf("%s%s%.5f", if (t$axis == 0) "" else paste0("dim", t$axis, ":"), if (t$sign > 0) "out:" else "in:", t$fall)
}

run_case <- function(folder, name) {
  e <- read_end(file.path(folder, paste0(name, ".end")))
  M <- read_network(e)
  r <- descend(e, M)
  row <- c(e$name, e$N, e$verdict, sprintf("%.5f", e$final), sprintf("%.6f", r$at), sprintf("%.6f", r$a200),
           sprintf("%.6f", r$aout), sprintf("%.6f", r$b), sprintf("%.6f", r$c), sprintf("%.6f", r$lowest),
           sprintf("%.2f", e$cpu), sprintf("%.2f", r$rcpu), sprintf("%.1e", r$gradient_error),
           if (nzchar(r$notes)) r$notes else "-", told_field(r$d$told), stretch_field(r$d$out),
           stretch_field(r$d$inn), stretch_field(r$d$alone), sprintf("%.6f", r$d$finite),
           if (e$claim) "claim" else "-")
  writeLines(paste(row, collapse = "\t"), file.path(folder, paste0(name, ".desc")))
  row
}

format_row <- function(row) {
  if (length(row) < 20) row <- c(row, rep("-", 20 - length(row)))
  sprintf("%-52s %3s %-9s %12s %12s %10s %10s %10s %10s %10s %12s %8s %8s %8s %-18s %10s %10s %10s %-5s %s", row[1],
          row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9], row[19], row[10], row[11], row[12], row[13],
          row[15], row[16], row[17], row[18], row[20], row[14])
}

header <- function() {
  cat(format_row(c("end", "N", "verdict", "printed", "R at end", "a: 200 it", "a: run out", "b: NM+BFGS",
                   "c: persons", "lowest", "prog CPU", "R CPU", "grad err", "notes", "stretch told",
                   "d: 2^30", "d: 2^-30", "d: alone", "d: finite", "claim")), "\n", sep = "")
}

# The check of (d) on a row: the violations it finds.
stretch_violations <- function(row) {
  if (length(row) < 18) return(sprintf("%s: no stretch columns (descend again)", row[1]))
  num <- function(f) as.numeric(sub("~$", "", f))
  on <- function(f) f != "-" && !grepl("~$", f)
  v <- character(0)
  told <- row[15]
  if (told == "-") {
    for (k in 16:17) if (on(row[k]) && num(row[k]) > CONVERGED_GAIN + STRETCH_TOL)
      v <- c(v, sprintf("%s: no stretch line, but the layout at %s lies %s below the end", row[1],
                        if (k == 16) "2^30" else "2^-30", row[k]))
    return(v)
  }
  alone <- grepl("^dim", told)
  inward <- grepl("in:", told, fixed = TRUE)
  f <- if (alone) row[18] else if (inward) row[17] else row[16]
  fall <- as.numeric(sub("^.*:", "", told))
  if (!on(f) || num(f) <= CONVERGED_GAIN - STRETCH_TOL || abs(num(f) - fall) > STRETCH_TOL)
    v <- c(v, sprintf("%s: the stretch line tells %s, (d) finds %s", row[1], told, f))
  v
}

table_and_checks <- function(folder) {
  files <- sort(list.files(folder, pattern = "\\.desc$", full.names = TRUE))
  rows <- lapply(files, function(f) strsplit(readLines(f)[1], "\t")[[1]])
  header()
  for (row in rows) cat(format_row(row), "\n", sep = "")
  violations <- character(0); notes <- character(0)
  for (row in rows) {
    printed <- as.numeric(row[4]); at <- as.numeric(row[5]); gains <- as.numeric(row[6:9])
    lowest <- as.numeric(row[10])
    claim <- length(row) >= 20 && row[20] == "claim"
    finite <- if (length(row) >= 19) as.numeric(row[19]) else 0
    if (row[3] == "Converged" && any(c(gains, finite) > CONVERGED_GAIN))
      violations <- c(violations, sprintf("%s: Converged, but a descent gains %.6f (> %g)", row[1],
                                          max(c(gains, finite)), CONVERGED_GAIN))
    # A stopped end said to gain no more: the descents that do not follow
    # drifting persons outward ((a) in 200 iterations, (b), (d) at a finite
    # factor); those that do ((a) run out, (c)) gain on along the drift.
    claimed <- c(gains[c(1, 3)], finite)
    if (row[3] == "Stopped" && claim && any(claimed > CONVERGED_GAIN))
      violations <- c(violations, sprintf("%s: Stopped and said to gain no more, but a descent gains %.6f (> %g)",
                                          row[1], max(claimed), CONVERGED_GAIN))
    # (d) is the program's stretch only where R's value at the end is the printed one.
    if (abs(printed - at) <= 1e-4) violations <- c(violations, stretch_violations(row))
    else notes <- c(notes, sprintf("%s: the stretch line is not checked (R's value at the end is not the printed one)",
                                   row[1]))
    if (row[3] == "Stopped" && printed - lowest > STOPPED_GAP)
      violations <- c(violations, sprintf("%s: Stopped %.6f above the lowest the descents reach (> %g)", row[1],
                                          printed - lowest, STOPPED_GAP))
    if (abs(printed - at) > 1e-4)
      notes <- c(notes, sprintf("%s: R's value at the end differs from the printed one by %.2e", row[1], at - printed))
    if (as.numeric(row[13]) > 1e-4)
      notes <- c(notes, sprintf("%s: the analytic gradient differs from central differences by %s", row[1], row[13]))
  }
  cat(sprintf("\n%d ends: %d Converged, %d Stopped.\n", length(rows), sum(sapply(rows, `[`, 3) == "Converged"),
              sum(sapply(rows, `[`, 3) == "Stopped")))
  cat(sprintf(paste("Check: every Converged end, and every Stopped end said to gain no more, gains <= %g by every",
                    "descent; every Stopped end within %g of the lowest.\n"), CONVERGED_GAIN, STOPPED_GAP))
  cat(sprintf("Check: a stretch line where and only where (d) falls all the way to more than %g below, its fall within %g.\n",
              CONVERGED_GAIN, STRETCH_TOL))
  if (length(violations)) cat("Violations:\n", paste0("  ", violations, "\n"), sep = "") else cat("Violations: none\n")
  if (length(notes)) cat("Notes:\n", paste0("  ", notes, "\n"), sep = "")
  invisible(length(violations) == 0)
}

# Run as a script (not when another script sources it for its functions).
if (sys.nframe() == 0L) {
  args <- commandArgs(trailingOnly = TRUE)
  if (length(args) < 1) stop("usage: Rscript spatial_dichotomous_descents.R FOLDER [NAME...]")
  folder <- args[1]
  if (length(args) > 1) {
    for (name in args[-1]) cat(format_row(run_case(folder, name)), "\n", sep = "")
  } else {
    ends <- sub("\\.end$", "", list.files(folder, pattern = "\\.end$"))
    for (name in ends) if (!file.exists(file.path(folder, paste0(name, ".desc")))) run_case(folder, name)
    ok <- table_and_checks(folder)
    quit(save = "no", status = if (ok) 0 else 1)
  }
}
