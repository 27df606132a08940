# The files R writes of examples/friends.dat that the data file's reader is
# tested on (tests/data/data_table_test.cpp, tests/sessions/
# spreadsheet_files_session_test.cpp), and each written again as the
# refusal's cure tells, so that the tests load what the cure gives.
# Run from this folder: Rscript writers.R (R 4.2).
d <- read.table("../../../examples/friends.dat", header = TRUE, skip = 1)
names(d) <- tolower(names(d))

# The round trip that keeps R's row names as a column X: write.csv (row
# names), read.csv (they become X), write.csv(row.names = FALSE).
x_round_trip <- function(frame, file, ...) {
  tmp <- tempfile(fileext = ".csv")
  write.csv(frame, tmp)
  back <- read.csv(tmp)
  stopifnot(names(back)[1] == "X")
  write.csv(back, file, row.names = FALSE, ...)
}
x_round_trip(d, "friends_X.csv")                                  # X: 1 to 18 in order
x_round_trip(d[order(d$alter, d$ego), ], "friends_X_sorted.csv")  # X sorted by alter, ego
x_round_trip(d[d$talk > 0, ], "friends_X_gaps.csv")               # X with gaps (rows left out)
back <- read.csv("friends_X.csv")
write.table(back, "friends_X.txt", row.names = FALSE)             # blanks, quoted titles

# The cures the refusal gives, applied: d$X <- NULL, or read.csv(..., row.names = 1).
cure <- function(file, out) {
  a <- read.csv(file); a$X <- NULL
  b <- read.csv(file, row.names = 1)
  stopifnot(identical(unname(as.matrix(a)), unname(as.matrix(b))))
  write.csv(a, out, row.names = FALSE)
}
cure("friends_X.csv", "friends_X_cured.csv")
cure("friends_X_sorted.csv", "friends_X_sorted_cured.csv")
cure("friends_X_gaps.csv", "friends_X_gaps_cured.csv")
t <- read.table("friends_X.txt", header = TRUE); t$X <- NULL
write.table(t, "friends_X_txt_cured.txt", row.names = FALSE)

# A first column of words under a title of its own (row names kept as a column).
w <- cbind(pair = paste0("pair", seq_len(nrow(d))), d)
write.csv(w, "friends_pair.csv", row.names = FALSE)
p <- read.csv("friends_pair.csv"); p$pair <- NULL
write.csv(p, "friends_pair_cured.csv", row.names = FALSE)

# Group labels: the group a factor of words, written without row names.
g <- d; g$group <- factor(ifelse(d$group == 1, "A", "B"))
write.csv(g, "friends_labels.csv", row.names = FALSE)
# R's factor of "A" and numbers: group 1 labelled A, group 2 labelled 2.
f <- d; f$group <- factor(ifelse(d$group == 1, "A", "2"))
write.csv(f, "friends_labels_mixed.csv", row.names = FALSE)
# The cure: the groups numbered 1 to 99, one number for each label.
l <- read.csv("friends_labels.csv"); l$group <- as.integer(factor(l$group))
write.csv(l, "friends_labels_cured.csv", row.names = FALSE)

# Person codes: s1, s2, ... in quotes (write.csv) and bare (write.table(quote = FALSE)).
s <- d; s$ego <- paste0("s", d$ego); s$alter <- paste0("s", d$alter)
write.csv(s, "friends_codes.csv", row.names = FALSE)
write.table(s, "friends_codes.txt", row.names = FALSE, quote = FALSE)
# The cure: the persons numbered, one number for each code.
k <- read.csv("friends_codes.csv")
codes <- sort(unique(c(k$ego, k$alter)))
k$ego <- match(k$ego, codes); k$alter <- match(k$alter, codes)
write.csv(k, "friends_codes_cured.csv", row.names = FALSE)

# R's own binary files, and the cure: the data saved as CSV.
saveRDS(d, "friends.rds")
save(d, file = "friends.RData")
write.csv(readRDS("friends.rds"), "friends_rds_cured.csv", row.names = FALSE)

# A matrix with row and column names (IMPORT), and the cure.
m <- matrix(c(0, 5, 0, 4, 0, 3, 2, 1, 0), 3, byrow = TRUE,
            dimnames = list(c("ann", "bob", "cy"), c("ann", "bob", "cy")))
write.table(m, "talk_names.txt")
write.table(m, "talk_names_cured.txt", row.names = FALSE, col.names = FALSE)
