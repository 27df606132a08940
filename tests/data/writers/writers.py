"""The files pandas and a spreadsheet's CSV export write of examples/friends.dat
that the data file's reader is tested on (tests/data/data_table_test.cpp), and
each written again as the refusal's cure tells, so that the tests load what
the cure gives. Run from this folder: python3 writers.py (pandas 1.5), before
Rscript means.R."""
import csv
import io
import os
import zipfile

import pandas as pd

d = pd.read_csv("../../../examples/friends.dat", sep=r"\s+", skiprows=1)
d.columns = [c.lower() for c in d.columns]

# An index kept as a column: read_csv of to_csv's file (Unnamed: 0), written
# with index=False; reset_index() (index); a named index (id).
d.to_csv("friends_index_kept.tmp")
pd.read_csv("friends_index_kept.tmp").to_csv("friends_unnamed.csv", index=False)
os.remove("friends_index_kept.tmp")
d.reset_index().to_csv("friends_index.csv", index=False)
d.sort_values(["alter", "ego"]).reset_index().to_csv("friends_index_sorted.csv", index=False)
named = d.copy()
named.index.name = "id"
named.to_csv("friends_id.csv")

# The cures the refusal gives, applied: index_col=0, or drop(columns=...).
for name, title in [("friends_unnamed", "Unnamed: 0"), ("friends_index", "index"),
                    ("friends_index_sorted", "index"), ("friends_id", "id")]:
    a = pd.read_csv(name + ".csv", index_col=0)
    b = pd.read_csv(name + ".csv").drop(columns=title)
    assert (a.values == b.values).all()
    a.to_csv(name + "_cured.csv", index=False)

# Guards: a group column titled id; one group.
d.rename(columns={"group": "id"}).to_csv("friends_group_id.csv", index=False)
d[d.group == 2].to_csv("friends_group2.csv", index=False)

# A spreadsheet's CSV of TALK times 250 with thousands separators, as it
# shows them ("1,250" in quotes, csv.QUOTE_MINIMAL); a TAB file of it; the cure.
big = d.copy()
big["talk"] = big["talk"] * 250
def shown(rows, delimiter):
    out = io.StringIO()
    w = csv.writer(out, delimiter=delimiter, lineterminator="\r\n")
    w.writerow(big.columns)
    for r in rows:
        w.writerow([f"{v:,}" for v in r])
    return out.getvalue()
rows = big.values.tolist()
open("friends_thousands.csv", "w", newline="").write(shown(rows, ","))
open("friends_thousands.txt", "w", newline="").write(shown(rows, "\t"))
big.to_csv("friends_thousands_cured.csv", index=False)

# A spreadsheet's .xlsx of the data (a zip archive of SpreadsheetML parts).
cells = "".join(
    "<row r=\"%d\">%s</row>" % (i + 1, "".join(
        "<c t=\"inlineStr\"><is><t>%s</t></is></c>" % v if isinstance(v, str) else "<c><v>%s</v></c>" % v
        for v in row))
    for i, row in enumerate([list(d.columns)] + d.values.tolist()))
parts = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
    "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="friends" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>',
    "xl/worksheets/sheet1.xml": '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>%s</sheetData></worksheet>' % cells,
}
with zipfile.ZipFile("friends.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), text)

# A study put together group by group: each group's frame numbered from 0,
# concatenated, and written after reset_index() (index), under a named index
# (row), and read back by pandas (Unnamed: 0); a column numbering each
# group's dyads from 1 (groupby().cumcount() + 1) under the title index.
# The cures: drop(columns=...), or index_col=0.
frames = [g.reset_index(drop=True) for _, g in d.groupby("group")]
pd.concat(frames).reset_index().to_csv("friends_groups_index.csv", index=False)
row = pd.concat(frames)
row.index.name = "row"
row.to_csv("friends_groups_row.csv")
pd.concat(frames).to_csv("friends_groups_kept.tmp")
pd.read_csv("friends_groups_kept.tmp").to_csv("friends_groups_unnamed.csv", index=False)
os.remove("friends_groups_kept.tmp")
counted = d.copy()
counted.insert(0, "index", d.groupby("group").cumcount() + 1)
counted.to_csv("friends_cumcount.csv", index=False)
for name, title in [("friends_groups_index", "index"), ("friends_groups_row", "row"),
                    ("friends_groups_unnamed", "Unnamed: 0"), ("friends_cumcount", "index")]:
    a = pd.read_csv(name + ".csv", index_col=0)
    b = pd.read_csv(name + ".csv").drop(columns=title)
    assert (a.values == b.values).all()
    b.to_csv(name + "_cured.csv", index=False)

# A spreadsheet's CSV export (Excel: cells as shown, no quotes where none is
# needed, CRLF line ends) of a frame whose cells are text.
def spreadsheet_csv(frame, name, extra=()):
    out = io.StringIO()
    w = csv.writer(out, lineterminator="\r\n")
    w.writerow(frame.columns)
    for r in frame.astype(object).values.tolist():
        w.writerow(["" if isinstance(v, float) and v != v else v for v in r])
    for r in extra:
        w.writerow(r)
    open(name, "w", newline="", encoding="utf-8").write(out.getvalue())

# Words typed among the numbers of a column. TALK with missing typed in two
# cells (records 4 and 12, file lines 5 and 13), and in one cell (line 5).
typed = d.astype(object)
typed.loc[[3, 11], "talk"] = "missing"
spreadsheet_csv(typed, "friends_missing.csv")
typed = d.astype(object)
typed.loc[3, "talk"] = "missing"
spreadsheet_csv(typed, "friends_missing_once.csv")
# TALK as Excel's AVERAGE of two waves (the pair's own answer and its
# reverse's): #DIV/0! where neither wave holds an answer (records 6 and 13,
# file lines 7 and 14).
reverse = d.set_index(["group", "ego", "alter"])["talk"]
waves = pd.DataFrame({"w1": d["talk"].astype(float),
                      "w2": [reverse[(g, a, e)] for g, e, a in zip(d.group, d.ego, d.alter)]}).astype(float)
waves.loc[[5, 12], ["w1", "w2"]] = float("nan")
averaged = d.astype(object)
averaged["talk"] = [("#DIV/0!" if m != m else f"{m:g}") for m in waves.mean(axis=1)]
spreadsheet_csv(averaged, "friends_div0.csv")
# A survey's ratings with its codes for don't know (DK, record 2, line 3)
# and no response (NR, record 9, line 10), written by pandas.
survey = d.astype(object)
survey.loc[1, "talk"] = "DK"
survey.loc[8, "talk"] = "NR"
survey.to_csv("friends_dk_nr.csv", index=False)
# TALK in minutes with the unit typed in two cells: 5 min (record 1, line 2)
# and 4 min (record 3, line 4).
minutes = d.astype(object)
minutes.loc[0, "talk"] = "5 min"
minutes.loc[2, "talk"] = "4 min"
spreadsheet_csv(minutes, "friends_minutes.csv")
# A share of time in percent (TALK times 10) with one cell typed 50%
# (record 1, line 2); an amount in dollars (TALK) with one cell typed $5
# (record 1, line 2); each column formatted as a spreadsheet shows it on
# every line (50%, $5.00).
share = d.rename(columns={"talk": "share"})
share["share"] = share["share"] * 10
one = share.astype(object)
one.loc[0, "share"] = "50%"
spreadsheet_csv(one, "friends_percent.csv")
every = share.astype(object)
every["share"] = [f"{v}%" for v in share["share"]]
spreadsheet_csv(every, "friends_percent_all.csv")
share.to_csv("friends_percent_cured.csv", index=False)
gift = d.rename(columns={"talk": "gift"})
one = gift.astype(object)
one.loc[0, "gift"] = "$5"
spreadsheet_csv(one, "friends_dollar.csv")
every = gift.astype(object)
every["gift"] = [f"${v:.2f}" for v in gift["gift"]]
spreadsheet_csv(every, "friends_dollar_all.csv")
gift.to_csv("friends_dollar_cured.csv", index=False)

# TALK in two waves (the second: TALK plus FRIEND, at most 7) as pandas'
# pivot table writes it: the column index's two levels (talk, wave) over
# the row index's names. The cure: reset_index() and one title a column.
long = pd.concat([d.assign(wave=1), d.assign(wave=2, talk=(d.talk + d.friend).clip(upper=7))])
pivot = long.pivot_table(index=["group", "ego", "alter"], columns="wave", values=["talk"])
pivot.to_csv("friends_pivot.csv")
flat = pivot.copy()
flat.columns = [f"{v}_{w}" for v, w in flat.columns]
flat.reset_index().to_csv("friends_pivot_cured.csv", index=False)

# Each group's sociomatrices (FRIEND and TALK) side by side over every
# person of the study (friend_1 .. friend_7, talk_1 .. talk_7; NaN where
# the alter is the ego or in the other group), made long over every column
# with melt: 49 records, the 7 of a person with itself and the 24 that pair
# persons of two groups holding no value. NaN written as -99 and empty. The
# cure: dropna().
wide = d.pivot(index=["group", "ego"], columns="alter", values=["friend", "talk"])
wide = wide.reindex(columns=pd.MultiIndex.from_product([["friend", "talk"], range(1, 8)]))
wide.columns = [f"{v}_{a}" for v, a in wide.columns]
melted = wide.reset_index().melt(id_vars=["group", "ego"])
melted[["var", "alter"]] = melted["variable"].str.split("_", expand=True)
melted["alter"] = melted["alter"].astype(int)
made_long = melted.pivot(index=["group", "ego", "alter"], columns="var", values="value").reset_index()
made_long.columns.name = None
made_long.to_csv("friends_melt_99.csv", index=False, na_rep="-99")
made_long.to_csv("friends_melt_empty.csv", index=False)
made_long.dropna().to_csv("friends_melt_cured.csv", index=False)

# Lines under the table in a spreadsheet's CSV: a row of means (Mean,
# Average: =AVERAGE of FRIEND and TALK, two decimals shown), a note, and a
# source line after an empty line (written by hand after the export). The
# cure: remove the line(s).
means = ["", "", "", f"{d.friend.mean():.2f}", f"{d.talk.mean():.2f}"]
spreadsheet_csv(d, "friends_mean_row.csv", [["Mean"] + means[1:]])
spreadsheet_csv(d, "friends_average_row.csv", [["Average"] + means[1:]])
spreadsheet_csv(d, "friends_note_row.csv", [["Note: -99 means no answer", "", "", "", ""]])
spreadsheet_csv(d, "friends_source_row.csv")
open("friends_source_row.csv", "a", newline="").write("\r\nSource: friendship survey 2024\r\n")
spreadsheet_csv(d, "friends_rows_cured.csv")
