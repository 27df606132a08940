# Bradley-Terry statuses for tests/sessions/spatial_session_test.cpp (groups 1 to 8): each
# record (ego, alter, wins) is one row with ego +1, alter -1, response 1 and
# weight the wins; person 3 is the reference (its column left out).
# Run: Rscript bradley_terry.R
bt <- function(recs) {
  X <- t(apply(recs, 1, function(r) { x <- c(0, 0, 0); x[r[1]] <- 1; x[r[2]] <- -1; x }))[, 1:2]
  y <- rep(1, nrow(recs)); v <- recs[, 3]
  fit <- suppressWarnings(glm(y ~ 0 + X, family = binomial, weights = v))
  chi <- -2 * as.numeric(logLik(fit))
  cat(sprintf("statuses %.6f %.6f  sd %.6f  -2LL %.5f  df %d  p %.6f\n", coef(fit)[1], coef(fit)[2],
              sqrt(mean(c(coef(fit), 0)^2) - mean(c(coef(fit), 0))^2), chi, fit$df.residual,
              pchisq(chi, fit$df.residual, lower.tail = FALSE)))
}
g1 <- rbind(c(1, 2, 2), c(1, 3, 1), c(2, 1, 3), c(2, 3, 1), c(3, 1, 5), c(3, 2, 4))
bt(g1)
bt(g1[-6, ])  # group 2: the record 3 > 2 holds the missing code
# Group 3: person 1 never lost (2 > 1 and 3 > 1 are 0): without person 1's rows,
# person 2 against the reference 3 alone.
g3 <- rbind(c(2, 3, 1), c(3, 2, 4))
fit <- glm(rep(1, 2) ~ 0 + c(1, -1), family = binomial, weights = g3[, 3])
cat(sprintf("group 3: person 2 %.6f  -2LL %.5f df %d p %.6f\n", coef(fit), -2 * as.numeric(logLik(fit)),
            fit$df.residual, pchisq(-2 * as.numeric(logLik(fit)), fit$df.residual, lower.tail = FALSE)))

# Separated groups (four persons, person 4 the reference). Rows: ego, alter, wins.
bt4 <- function(recs) {
  X <- t(apply(recs, 1, function(r) { x <- c(0, 0, 0, 0); x[r[1]] <- 1; x[r[2]] <- -1; x }))[, 1:3]
  fit <- suppressWarnings(glm(rep(1, nrow(recs)) ~ 0 + X, family = binomial, weights = recs[, 3]))
  cat(sprintf("glm on every row: statuses %s  -2LL %.5f\n", paste(sprintf("%.4f", coef(fit)), collapse = " "),
              -2 * as.numeric(logLik(fit))))
  invisible(fit)
}
# Group 6: person 4 beat everyone; persons 1, 2, 3 won and lost among themselves.
g6 <- rbind(c(1, 2, 2), c(1, 3, 1), c(1, 4, 0), c(2, 1, 1), c(2, 3, 1), c(2, 4, 0),
            c(3, 1, 1), c(3, 2, 2), c(3, 4, 0), c(4, 1, 3), c(4, 2, 1), c(4, 3, 2))
bt4(g6)  # all three statuses run off toward -infinity against person 4
# The limit of -2LL: the rows among persons 1..3 fitted alone (person 3 their reference);
# the degrees of freedom: those 6 rows less 2 contrasts.
in3 <- g6[g6[, 1] != 4 & g6[, 2] != 4 & g6[, 3] > 0, ]
X3 <- t(apply(in3, 1, function(r) { x <- c(0, 0, 0); x[r[1]] <- 1; x[r[2]] <- -1; x }))[, 1:2]
f3 <- glm(rep(1, nrow(in3)) ~ 0 + X3, family = binomial, weights = in3[, 3])
cat(sprintf("group 6: -2LL %.5f df %d p %.6f\n", -2 * as.numeric(logLik(f3)), nrow(in3) - 2,
            pchisq(-2 * as.numeric(logLik(f3)), nrow(in3) - 2, lower.tail = FALSE)))
# Group 7: persons 1 and 2 beat 3 and 4 every time.
g7 <- rbind(c(1, 2, 2), c(1, 3, 2), c(1, 4, 1), c(2, 1, 1), c(2, 3, 1), c(2, 4, 2),
            c(3, 1, 0), c(3, 2, 0), c(3, 4, 1), c(4, 1, 0), c(4, 2, 0), c(4, 3, 3))
bt4(g7)  # persons 1 and 2 run off toward +infinity, person 3 stays at log(1/3)
ll7 <- 2 * log(2 / 3) + log(1 / 3) + log(1 / 4) + 3 * log(3 / 4)  # the two linked pairs at their maxima
cat(sprintf("group 7: person 3 %.4f sd %.4f -2LL %.5f df 2 p %.6f\n", log(1 / 3), abs(log(1 / 3)) / 2, -2 * ll7,
            pchisq(-2 * ll7, 2, lower.tail = FALSE)))

# Group of six (the session "Group 8"): person 6 has no comparison at all (every record with it is 0).
# The design of the fit (persons 1..5, person 6's column holding the response): glm finds
# person 5's column aliased (the rows of positive weight never hold person 6), so person 5
# is the reference and the statuses of persons 1..4 are against it.
g8 <- rbind(c(1, 2, 2), c(2, 1, 1), c(1, 3, 1), c(3, 1, 2), c(1, 4, 3), c(4, 1, 1),
            c(1, 5, 0), c(5, 1, 2), c(2, 3, 2), c(3, 2, 1), c(2, 4, 1), c(4, 2, 1),
            c(2, 5, 1), c(5, 2, 3), c(3, 4, 2), c(4, 3, 0), c(3, 5, 1), c(5, 3, 1),
            c(4, 5, 0), c(5, 4, 2),
            c(1, 6, 0), c(6, 1, 0), c(2, 6, 0), c(6, 2, 0), c(3, 6, 0), c(6, 3, 0),
            c(4, 6, 0), c(6, 4, 0), c(5, 6, 0), c(6, 5, 0))
X8 <- t(apply(g8, 1, function(r) { x <- rep(0, 6); x[r[1]] <- 1; x[r[2]] <- -1; x }))[, 1:5]
f8 <- glm(rep(1, nrow(g8)) ~ 0 + X8, family = binomial, weights = g8[, 3])
b8 <- coef(f8)
chi8 <- -2 * as.numeric(logLik(f8))
s8 <- c(b8[1:4], 0)  # person 5 the reference; person 6 not estimable
cat(sprintf("group 8: statuses %s (person 5: %s)  sd %.6f  -2LL %.5f  df %d  p %.6f\n",
            paste(sprintf("%.6f", b8[1:4]), collapse = " "), format(b8[5]),
            sqrt(mean(s8^2) - mean(s8)^2), chi8, f8$df.residual,
            pchisq(chi8, f8$df.residual, lower.tail = FALSE)))
