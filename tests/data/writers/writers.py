"""The files pandas and a spreadsheet's CSV export write of examples/friends.dat
that the data file's reader is tested on (tests/data/data_table_test.cpp), and
each written again as the refusal's cure tells, so that the tests load what
the cure gives. Run from this folder: python3 writers.py (pandas 1.5)."""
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
