# The files R writes of examples/friends.dat that the data file's reader is
# tested on (tests/data/data_table_test.cpp, tests/sessions/
# spreadsheet_files_session_test.cpp), and each written again as the
# refusal's cure tells, so that the tests load what the cure gives.
# Run from this folder: Rscript writers.R (R 4.2), then Rscript means.R.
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

# A study put together group by group. R's split and rbind with the row
# names it makes ("2.1", ..., "2.10", "2.12", "1.13", ...: group 2 first,
# so that a group holds ten rows or more), and the cure (row.names = FALSE).
d2 <- d[order(-d$group), ]; rownames(d2) <- NULL
write.csv(do.call(rbind, split(d2, d2$group)), "friends_split.csv")
write.csv(do.call(rbind, split(d2, d2$group)), "friends_split_cured.csv", row.names = FALSE)
# A column numbering each group's dyads from 1 (ave(..., FUN = seq_along))
# under the title row, and the cure (d$row <- NULL).
a <- cbind(row = ave(d$group, d$group, FUN = seq_along), d)
write.csv(a, "friends_ave.csv", row.names = FALSE)
a <- read.csv("friends_ave.csv"); a$row <- NULL
write.csv(a, "friends_ave_cured.csv", row.names = FALSE)
# R's X round trip of group labels g1 and g2; the labels numbered (the
# first cure), then X dropped (the second).
gl <- d; gl$group <- paste0("g", d$group)
x_round_trip(gl, "friends_X_labels.csv")
n <- read.csv("friends_X_labels.csv"); n$group <- as.integer(factor(n$group))
write.csv(n, "friends_X_labels_numbered.csv", row.names = FALSE)
n$X <- NULL
write.csv(n, "friends_X_labels_cured.csv", row.names = FALSE)
# The group column written last: each group's frame with cbind(frame,
# group = g), stacked; igraph's as_data_frame of each group's graph, the
# group added last. The cure: the group column first.
last <- do.call(rbind, lapply(split(d, d$group), function(g) cbind(g[, c("ego", "alter", "friend", "talk")],
                                                                    group = g$group)))
write.csv(last, "friends_group_last.csv", row.names = FALSE)
l <- read.csv("friends_group_last.csv")
write.csv(l[, c("group", setdiff(names(l), "group"))], "friends_group_last_cured.csv", row.names = FALSE)
# igraph's files are written where igraph is installed (they are kept in
# this folder as written once).
if (requireNamespace("igraph", quietly = TRUE)) {
  library(igraph)
  graphs <- lapply(split(d, d$group), function(g) graph_from_data_frame(g[, c("ego", "alter", "friend", "talk")]))
  frames <- lapply(seq_along(graphs), function(k) cbind(as_data_frame(graphs[[k]]), group = k))
  write.csv(do.call(rbind, frames), "friends_igraph_last.csv", row.names = FALSE)
  # Edge lists of group 2 (persons 4 to 7) as igraph writes them, numbering
  # the vertices from 0: ncol (ego, alter, weight: TALK's ties), edgelist
  # (ego, alter: FRIEND's ties), and ncol with a loop added (vertex 1 to
  # itself, weight 4).
  g2 <- d[d$group == 2, ]
  talk <- g2[g2$talk > 0, ]
  gt <- graph_from_edgelist(cbind(talk$ego - 3, talk$alter - 3)); E(gt)$weight <- talk$talk
  write_graph(gt, "friends_ncol.txt", format = "ncol")
  fr <- g2[g2$friend == 1, ]
  write_graph(graph_from_edgelist(cbind(fr$ego - 3, fr$alter - 3)), "friends_edgelist.txt", format = "edgelist")
  gl2 <- add_edges(gt, c(2, 2), weight = 4)
  write_graph(gl2, "friends_ncol_loop.txt", format = "ncol")
  # The cure: group 1, persons numbered from 1, every ordered pair of persons
  # a record (0 where the list holds no tie).
  square <- function(file, weighted, out) {
    e <- read.table(file)
    n <- max(e$V1, e$V2) + 1
    p <- expand.grid(alter = seq_len(n), ego = seq_len(n))[, c("ego", "alter")]
    p <- p[p$ego != p$alter, ]
    tie <- if (weighted) e$V3 else rep(1, nrow(e))
    m <- matrix(0, n, n); m[cbind(e$V1 + 1, e$V2 + 1)] <- tie
    write.table(cbind(group = 1, p, value = m[cbind(p$ego, p$alter)]), out, row.names = FALSE, col.names = FALSE)
  }
  square("friends_ncol.txt", TRUE, "friends_ncol_cured.txt")
  square("friends_edgelist.txt", FALSE, "friends_edgelist_cured.txt")
}
# FRIEND written as words: quoted by write.csv, bare by write.table(quote =
# FALSE); the cure: as.integer(d$friend == "yes").
w <- d; w$friend <- ifelse(d$friend == 1, "yes", "no")
write.csv(w, "friends_words.csv", row.names = FALSE)
write.table(w, "friends_words.txt", row.names = FALSE, quote = FALSE)
y <- read.csv("friends_words.csv"); y$friend <- as.integer(y$friend == "yes")
write.csv(y, "friends_words_cured.csv", row.names = FALSE)
# R's saveRDS uncompressed: its second line holds NUL bytes.
saveRDS(d, "friends_plain.rds", compress = FALSE)

# A 5-point scale (LIKING, one variable) as a survey writes its choice
# texts, and the cure in the order the scale gives: match(x, choices).
choices <- c("Strongly disagree", "Disagree", "Neither agree nor disagree", "Agree", "Strongly agree")
liking <- c(5, 2, 4, 3, 1, 2, 5, 1, 4, 5, 4, 3, 2, 4, 5, 3, 1, 5)
s <- cbind(d[, c("group", "ego", "alter")], liking = choices[liking])
write.csv(s, "friends_liking.csv", row.names = FALSE)
s <- read.csv("friends_liking.csv"); s$liking <- match(s$liking, choices)
write.csv(s, "friends_liking_cured.csv", row.names = FALSE)

# A ranking study (RANK: the rank ego gives alter by TALK, ties by alter)
# with a person attribute of ego, the subgroup PECK splits by, written last:
# titled group, and titled subgrp. The study's first column is titled
# network.
rk <- d[, c("group", "ego", "alter")]
rk$rank <- ave(-d$talk * 100 + d$alter, d$group, d$ego, FUN = rank)
rk$group2 <- c(1, 1, 2, 1, 1, 2, 2)[d$ego]
names(rk) <- c("network", "ego", "alter", "rank", "group")
write.csv(rk, "friends_rank_group.csv", row.names = FALSE)
names(rk)[5] <- "subgrp"
write.csv(rk, "friends_rank_subgrp.csv", row.names = FALSE)

# Group labels with a blank inside (class A, class B) written by
# write.table(quote = FALSE, row.names = FALSE); the cure: the groups
# numbered, one number for each label.
cl <- d; cl$group <- paste("class", c("A", "B")[d$group])
write.table(cl, "friends_class_labels.txt", quote = FALSE, row.names = FALSE)
cl$group <- as.integer(factor(cl$group))
write.table(cl, "friends_class_labels_cured.txt", quote = FALSE, row.names = FALSE)

# A title line of as many words as a record has items over the names line
# of a file of blanks; the cure: the title line removed.
writeLines("Friendship survey grade three 2024", "friends_title_words.txt")
suppressWarnings(write.table(d, "friends_title_words.txt", quote = FALSE, row.names = FALSE, append = TRUE))
write.table(d, "friends_title_words_cured.txt", quote = FALSE, row.names = FALSE)

# Nominations (FRIEND's ties, with TALK) asked in two slots a person and
# made long with reshape: a slot left blank is a record of ego without an
# alter (1,1,NA,NA). NA written as NA, -99 and empty; the cure: the
# records without an alter dropped.
ties <- d[d$friend == 1, c("group", "ego", "alter", "talk")]
ties$slot <- ave(ties$alter, ties$group, ties$ego, FUN = seq_along)
slots <- reshape(ties, idvar = c("group", "ego"), timevar = "slot", direction = "wide")
nominated <- reshape(slots, direction = "long", idvar = c("group", "ego"), timevar = "slot",
                     varying = list(c("alter.1", "alter.2"), c("talk.1", "talk.2")))
nominated <- nominated[order(nominated$group, nominated$ego, nominated$slot), c("group", "ego", "alter.1", "talk.1")]
names(nominated) <- c("group", "ego", "alter", "talk")
write.csv(nominated, "friends_nominations_na.csv", row.names = FALSE)
write.csv(nominated, "friends_nominations_99.csv", row.names = FALSE, na = "-99")
write.csv(nominated, "friends_nominations_empty.csv", row.names = FALSE, na = "")
write.csv(nominated[!is.na(nominated$alter), ], "friends_nominations_cured.csv", row.names = FALSE)

# An edge list of FRIEND's ties stacked group by group (group, from, to),
# no value column; the cure: a column of 1s.
el <- d[d$friend == 1, c("group", "ego", "alter")]
names(el) <- c("group", "from", "to")
write.csv(el, "friends_ties.csv", row.names = FALSE)
write.csv(cbind(el, friend = 1), "friends_ties_cured.csv", row.names = FALSE)

# A study larger than the table's bound: 99 groups of 18 persons (30 294
# records; FRIEND 1 with chance 0.1, TALK 0 to 7 where FRIEND is 1, else
# 0 or 1), a spreadsheet's row of totals as its last line.
set.seed(20240125)
big <- do.call(rbind, lapply(1:99, function(g) {
  p <- expand.grid(alter = 1:18, ego = 1:18)
  p <- p[p$ego != p$alter, ]
  data.frame(group = g, ego = (g - 1) * 18 + p$ego, alter = (g - 1) * 18 + p$alter)
}))
big$friend <- rbinom(nrow(big), 1, 0.1)
big$talk <- ifelse(big$friend == 1, sample(0:7, nrow(big), TRUE), rbinom(nrow(big), 1, 0.02))
write.csv(big, "friends_big_total.csv", row.names = FALSE, quote = FALSE, eol = "\r\n")
cat(sprintf("Total,,,%d,%d\r\n", sum(big$friend), sum(big$talk)), file = "friends_big_total.csv", append = TRUE)
