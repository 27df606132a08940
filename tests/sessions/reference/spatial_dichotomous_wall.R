# The descents of spatial_dichotomous_descents.R from one end of the family
# test, once with the largest vertical difference (70) in place and once
# without it: what the limit on vertical differences holds the descents
# from. The end is written by the family test run with KEBO_FAMILY_ENDS=FOLDER
# (FOLDER/NAME.end, see spatial_dichotomous_descents.R).
#
# Run: Rscript spatial_dichotomous_wall.R FOLDER NAME
#
# The ranking of 14 persons with item 14, one dimension, p fixed at 1
# (X03_N14_item14_1dim_p1_ranking, tests/sessions/data/famx03.dat), from its
# "Converged" end at 27.64648, gave (gains below R's value there, 27.646481):
#   limit 70:  BFGS 0.000000, run out 0.000000, Nelder-Mead then BFGS
#              0.000121, persons 0.000536 (person 14 along the axis by
#              +572.3, its alpha refitted), lowest 27.645945;
#   no limit:  BFGS 0.000000, run out 0.000000, Nelder-Mead then BFGS
#              0.005040, persons 0.001174 (person 13 up by 35.77, its alpha
#              refitted), lowest 27.641441.
# The end's vertical positions span exactly 70: with the limit every descent
# gains at most 0.00054, below the 0.001 of "Converged"; without it two
# descents gain more, by stepping past the limit.
self <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))
source(file.path(dirname(normalizePath(self)), "spatial_dichotomous_descents.R"))

args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 2) stop("usage: Rscript spatial_dichotomous_wall.R FOLDER NAME")
e <- read_end(file.path(args[1], paste0(args[2], ".end")))
M <- read_network(e)
cat(sprintf("%s: printed %.5f, vertical positions span %.6f\n", e$name, e$final, diff(range(e$a))))
for (wall in c(70, Inf)) {
  WALL <- wall
  r <- descend(e, M)
  cat(sprintf("limit %-4s R at end %.6f  gains: BFGS %.6f, run out %.6f, NM+BFGS %.6f, persons %.6f  lowest %.6f  %s\n",
              format(wall), r$at, r$a200, r$aout, r$b, r$c, r$lowest, r$notes))
}
