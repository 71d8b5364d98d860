"""Prints a workbook as openpyxl reads it, as JSON: the sheet names in order, every cell that
holds a value (sheet, row, column, data type, whether it carries a style, value), every
column given a width of its own and the workbook's title."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
cells = []
widths = []
for sheet in book.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells.append([sheet.title, cell.row, cell.column, cell.data_type,
                              cell.has_style, cell.value])
    widths += [sheet.title + "!" + key for key, dimension in sheet.column_dimensions.items()
               if dimension.customWidth]
json.dump({"sheets": book.sheetnames, "cells": cells, "widths": widths,
           "title": book.properties.title}, sys.stdout, ensure_ascii=False)
