# The whole layout of a dichotomous spatial fit's end stretched about its
# centre with every alpha refitted, from the ends the family test writes
# (tests/spatial/space_family_test.cpp run with KEBO_FAMILY_ENDS=FOLDER), by
# the model of spatial_dichotomous_descents.R (read from it, with its bound
# rule). Each row's alpha is refitted at every stretch by optimize() on
# log(alpha) (four passes over the rows); the persons more than 1e20 out
# stay where they are. The program's stretch path multiplies each alpha by
# the factor to the power 1/p instead, which keeps a row's probabilities
# only far out. Ends with the diagonal fitted are left out: the records do
# not hold its factor.
# Run: Rscript spatial_refitted_stretch.R FOLDER NAME...
args <- commandArgs(trailingOnly = TRUE)
here <- dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)))
src <- readLines(file.path(here, "spatial_dichotomous_descents.R"))
eval(parse(text = src[seq_len(grep("^layout <- function", src) - 1)]))
for (nm in args[-1]) {
  e <- read_end(file.path(args[1], paste0(nm, ".end")))
  if (e$quasi == 0) {
    cat(sprintf("%s: left out (the diagonal is fitted)\n", nm))
    next
  }
  if (!dir.exists(e$data)) e$data <- file.path(here, "..", "data")
  M <- read_network(e)
  st <- list(alpha = e$alpha, a = e$a, b = e$b, p = e$p, delta = 1)
  f <- function(s) negll_state(s, M, e$horiz, FALSE)
  refit <- function(s) {
    for (i in seq_along(s$alpha)) {
      g <- function(u) { t <- s; t$alpha[i] <- exp(u); f(t) }
      u0 <- log(max(s$alpha[i], AFLOOR))
      o <- optimize(g, c(u0 - 5, u0 + 5), tol = 1e-12)
      if (o$objective < g(u0)) s$alpha[i] <- exp(o$minimum)
    }
    s
  }
  core <- which(apply(abs(st$b), 1, max) < 1e20)
  cat(sprintf("%s: at the end %.6f\n", nm, f(st)))
  for (k in c(1, 2, 10, 100, 1e4)) {
    s <- st
    for (d in seq_len(ncol(s$b))) {
      ctr <- mean(st$b[core, d])
      s$b[core, d] <- ctr + k * (st$b[core, d] - ctr)
    }
    for (pass in 1:4) s <- refit(s)
    cat(sprintf("  stretched %g times, alphas refitted: %.6f\n", k, f(s)))
  }
}
