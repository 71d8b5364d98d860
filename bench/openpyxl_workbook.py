"""Writes the cells of a workbook with openpyxl in its fastest (write-only) mode and prints the
processor and wall time the writing took, in seconds. argv: cells as JSON ([sheet name, rows],
a row being a list of texts or nulls), the workbook to write."""
import json
import sys
import time

from openpyxl import Workbook

with open(sys.argv[1], encoding="utf-8") as source:
    sheets = json.load(source)
cpu = time.process_time()
wall = time.perf_counter()
book = Workbook(write_only=True)
for name, rows in sheets:
    sheet = book.create_sheet(name)
    for row in rows:
        sheet.append(row)
book.save(sys.argv[2])
print(time.process_time() - cpu, time.perf_counter() - wall)
