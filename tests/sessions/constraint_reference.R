# Reference numbers for the constrained-permutation session tests
# (carried_state_session_test.cpp, and names_session_test.cpp for a block
# variable renamed at load).
#
#   Rscript tests/sessions/constraint_reference.R
#
# CI never runs this script: the data and the numbers it prints are committed
# in the test file. One group of six persons; the slope of Y on X (ordinary
# least squares with a constant) over the 30 ordered pairs. A permutation p of
# the persons gives the record (i, j) the Y of the pair (p(i), p(j)); the
# one-tailed p-value is the share of permutations whose slope lies strictly
# above the observed one. The permutations are enumerated, not drawn: all 720
# of the six persons, or only those that keep every person in his block.
perms <- function(v) {
  if (length(v) <= 1) return(list(v))
  out <- list()
  for (i in seq_along(v)) for (p in perms(v[-i])) out[[length(out) + 1]] <- c(v[i], p)
  out
}
n <- 6
recs <- expand.grid(alter = 1:n, ego = 1:n)
recs <- recs[recs$ego != recs$alter, c("ego", "alter")]
slope <- function(Y, X) {
  y <- Y[cbind(recs$ego, recs$alter)]
  x <- X[cbind(recs$ego, recs$alter)]
  unname(coef(lm.fit(cbind(x, 1), y))[1])
}
# The slope's numerator is the only part that changes between permutations:
# sum(x * y) over the pairs, an integer here, so the comparison is exact. Y's
# values are spread widely enough that no permutation but the identity ties.
cross <- function(Y, X) sum(X[cbind(recs$ego, recs$alter)] * Y[cbind(recs$ego, recs$alter)])
pval <- function(Y, X, P) {
  t <- sapply(P, function(p) cross(Y[p, p], X))
  stopifnot(sum(t == cross(Y, X)) == 1)
  stopifnot(all((t > cross(Y, X)) == (sapply(P, function(p) slope(Y[p, p], X)) > slope(Y, X) + 1e-9)))
  mean(t > cross(Y, X))
}
all_perms <- perms(1:n)
within <- function(blocks) Filter(function(p) all(blocks[p] == blocks), all_perms)

block <- c(1, 1, 1, 2, 2, 2)   # BLOCK: persons 1-3 and 4-6
extra <- c(1, 2, 3, 1, 2, 3)   # EXTRA: blocks {1,4} {2,5} {3,6}
added <- c(1, 1, 2, 2, 3, 3)   # NEW: blocks {1,2} {3,4} {5,6}
same <- outer(block, block, "==")
set.seed(41)
X <- matrix(sample(0:2, 36, TRUE), 6) + 3 * same; diag(X) <- 0
Y <- matrix(sample(0:300, 36, TRUE), 6) + 300 * same; diag(Y) <- 0

cat("X rows:\n"); write.table(X, row.names = FALSE, col.names = FALSE)
cat("Y rows:\n"); write.table(Y, row.names = FALSE, col.names = FALSE)
cat("records: group ego alter EXTRA NEW BLOCK Y X\n")
for (r in seq_len(nrow(recs))) {
  i <- recs$ego[r]; j <- recs$alter[r]
  cat(1, i, j, extra[i], added[i], block[i], Y[i, j], X[i, j], "\n")
}
# A person's block is read from his first record as ego: (i, 2) for person 1,
# (i, 1) for the others. X read that way (the stale number 2 after an IMPORT
# that replaced the data by Y and X):
xblock <- sapply(1:n, function(i) X[i, if (i == 1) 2 else 1])
cat(sprintf("slope %.8f\n", slope(Y, X)))
cat(sprintf("p all %d perms: %.6f\n", length(all_perms), pval(Y, X, all_perms)))
cat(sprintf("p within BLOCK (%d perms): %.6f\n", length(within(block)), pval(Y, X, within(block))))
cat(sprintf("p within EXTRA (%d perms): %.6f\n", length(within(extra)), pval(Y, X, within(extra))))
cat(sprintf("p within NEW (%d perms): %.6f\n", length(within(added)), pval(Y, X, within(added))))
cat(sprintf("p within X's first values (%s; %d perms): %.6f\n", paste(xblock, collapse = " "),
            length(within(xblock)), pval(Y, X, within(xblock))))

# names_session_test.cpp: another group of six, whose header names
# BLOCKVAR1 ({1,3,5} {2,4,6}) and BLOCKVAR2 ({1,2,3} {4,5,6}); the load
# renames the second BLOCKVA2.
block1 <- c(1, 2, 1, 2, 1, 2)
block2 <- c(1, 1, 1, 2, 2, 2)
set.seed(2)
same2 <- outer(block2, block2, "==")
X <- matrix(sample(0:3, 36, TRUE), 6) + 2 * same2; diag(X) <- 0
Y <- matrix(sample(0:200, 36, TRUE), 6) + 150 * same2; diag(Y) <- 0

cat("records: group ego alter BLOCKVAR1 BLOCKVAR2 Y X\n")
for (r in seq_len(nrow(recs))) {
  i <- recs$ego[r]; j <- recs$alter[r]
  cat(1, i, j, block1[i], block2[i], Y[i, j], X[i, j], "\n")
}
for (b in list(list("all", all_perms), list("BLOCKVAR1", within(block1)), list("BLOCKVAR2", within(block2)))) {
  p <- pval(Y, X, b[[2]])
  cat(sprintf("p %s (%d perms): %.6f = %d/%d\n", b[[1]], length(b[[2]]), p, round(p * length(b[[2]])),
              length(b[[2]])))
}
