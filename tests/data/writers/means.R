# The means of each variable (the columns after group, ego and alter) over
# its non-missing values, of the files writers.py and writers.R write, each
# read by R as the data it holds: the words written for a missing value
# read as missing, a number written with its sign or unit read as the
# number, choice texts by their order in the scale. Written to means.tsv
# (file, variable, values, mean, the R call). Run from this folder after
# writers.py and writers.R: Rscript means.R.
choices <- c("Strongly disagree", "Disagree", "Neither agree nor disagree", "Agree", "Strongly agree")
calls <- list(
  friends_missing.csv = quote(read.csv(f, na.strings = "missing")),
  friends_missing_once.csv = quote(read.csv(f, na.strings = "missing")),
  friends_div0.csv = quote(read.csv(f, na.strings = "#DIV/0!")),
  friends_dk_nr.csv = quote(read.csv(f, na.strings = c("DK", "NR"))),
  friends_minutes.csv = quote(transform(read.csv(f), talk = as.numeric(sub(" min$", "", talk)))),
  friends_percent.csv = quote(transform(read.csv(f), share = as.numeric(sub("%$", "", share)))),
  friends_percent_all.csv = quote(transform(read.csv(f), share = as.numeric(sub("%$", "", share)))),
  friends_percent_cured.csv = quote(read.csv(f)),
  friends_dollar.csv = quote(transform(read.csv(f), gift = as.numeric(sub("^[$]", "", gift)))),
  friends_dollar_all.csv = quote(transform(read.csv(f), gift = as.numeric(sub("^[$]", "", gift)))),
  friends_dollar_cured.csv = quote(read.csv(f)),
  friends_liking.csv = quote(transform(read.csv(f), liking = match(liking, choices))),
  friends_liking_cured.csv = quote(read.csv(f)),
  friends_rank_group.csv = quote(read.csv(f)),
  friends_rank_subgrp.csv = quote(read.csv(f)),
  friends_class_labels.txt = quote(read.table(text = sub("^class ", "", readLines(f)), header = TRUE)),
  friends_class_labels_cured.txt = quote(read.table(f, header = TRUE)),
  friends_pivot.csv = quote(read.csv(f, skip = 3, header = FALSE,
                                     col.names = c("group", "ego", "alter", "talk_1", "talk_2"))),
  friends_pivot_cured.csv = quote(read.csv(f)),
  friends_title_words.txt = quote(read.table(f, header = TRUE, skip = 1)),
  friends_title_words_cured.txt = quote(read.table(f, header = TRUE)),
  friends_melt_99.csv = quote(read.csv(f, na.strings = "-99")),
  friends_melt_empty.csv = quote(read.csv(f)),
  friends_melt_cured.csv = quote(read.csv(f)),
  friends_nominations_na.csv = quote(read.csv(f)),
  friends_nominations_99.csv = quote(read.csv(f, na.strings = "-99")),
  friends_nominations_empty.csv = quote(read.csv(f)),
  friends_nominations_cured.csv = quote(read.csv(f)),
  friends_ties_cured.csv = quote(read.csv(f)),
  friends_mean_row.csv = quote(read.csv(f, nrows = 18)),
  friends_average_row.csv = quote(read.csv(f, nrows = 18)),
  friends_note_row.csv = quote(read.csv(f, nrows = 18)),
  friends_source_row.csv = quote(read.csv(f, nrows = 18)),
  friends_rows_cured.csv = quote(read.csv(f)),
  friends_big_total.csv = quote(read.csv(f, nrows = 30294))
)
rows <- do.call(rbind, lapply(names(calls), function(f) {
  x <- eval(calls[[f]])
  v <- x[, -(1:3), drop = FALSE]
  call <- gsub("\\s+", " ", paste(deparse(calls[[f]], width.cutoff = 500L), collapse = " "))
  data.frame(file = f, variable = names(v), values = colSums(!is.na(v)),
             mean = sprintf("%.6f", colMeans(v, na.rm = TRUE)), call = sub("\\bf\\b", paste0('"', f, '"'), call))
}))
write.table(rows, "means.tsv", sep = "\t", quote = FALSE, row.names = FALSE)
