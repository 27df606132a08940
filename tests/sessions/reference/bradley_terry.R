# Bradley-Terry statuses for tests/sessions/spatial_session_test.cpp: each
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
