# Reference numbers for the session test of a group number that stands for
# two groups, with usable groups after it (eliminated_groups_session_test.cpp,
# ANumberForTwoGroupsIsLeftOutAndTheGroupsAfterItAreAnalysed).
#
#   Rscript tests/sessions/split_number_reference.R
#
# CI never runs this script: its numbers are committed in the test. The
# test's file holds group 1's number for two classes of 20 persons (1-20 and
# 21-40), their records alternating with group 3's (28 persons, 41-68), then
# group 2 (persons 69-72); each record's X and Y are the functions below of
# its ego and alter. Group 1 is left out, so the least squares of Y on X and
# its permutation p-value are those of groups 2 and 3 alone: built here from
# the functions, not read from the program.

xv <- function(e, a) ((e * 7 + a * 3) %% 11 - 5) / 2
yv <- function(e, a) ((e * a) %% 7) / 4 + 0.01 * xv(e, a)
pairs_of <- function(p) {
  g <- expand.grid(alter = p, ego = p)
  g[g$ego != g$alter, c("ego", "alter")]
}
g3 <- pairs_of(41:68)
g3$group <- 3
g2 <- pairs_of(69:72)
g2$group <- 2
D <- rbind(g3, g2)
D$X <- xv(D$ego, D$alter)
D$Y <- yv(D$ego, D$alter)
f <- lm(Y ~ X, D)
cat(sprintf("lm(Y ~ X): X %.8f  constant %.8f  rows %d\n", coef(f)[2], coef(f)[1], nrow(D)))

# The permutation test: persons relabelled within each group, Y taken from
# the record of the relabelled pair; p = share of slopes above the observed.
set.seed(1)
obs <- coef(f)[2]
perm <- function() {
  Y <- D$Y
  for (g in c(2, 3)) {
    idx <- which(D$group == g)
    p <- unique(D$ego[idx])
    q <- sample(p)
    key <- match(paste(q[match(D$ego[idx], p)], q[match(D$alter[idx], p)]), paste(D$ego, D$alter))
    Y[idx] <- D$Y[key]
  }
  coef(lm(Y ~ D$X))[2]
}
b <- replicate(10000, perm())
cat(sprintf("p(X) after 10000 permutations: %.4f\n", mean(b > obs)))
