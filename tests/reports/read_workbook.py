"""Prints a workbook as openpyxl reads it, as JSON: the sheet names in order, every cell that
holds a value (sheet, row, column, data type, whether it carries a style, value; a date as its
ISO 8601 text), the number format of every cell that has one other than General, every column
given a width of its own (with its width) and the workbook's title."""
import datetime
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
cells = []
formats = []
widths = []
column_widths = []
for sheet in book.worksheets:
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            value = cell.value
            if isinstance(value, (datetime.datetime, datetime.date)):
                value = value.isoformat()
            cells.append([sheet.title, cell.row, cell.column, cell.data_type, cell.has_style,
                          value])
            if cell.number_format != "General":
                formats.append("%s!%d,%d %s" % (sheet.title, cell.row, cell.column,
                                                cell.number_format))
    for key, dimension in sheet.column_dimensions.items():
        if dimension.customWidth:
            widths.append(sheet.title + "!" + key)
            # The width in characters as a spreadsheet shows it, without the cell's padding.
            column_widths.append("%s!%s %d" % (sheet.title, key, int(dimension.width)))
json.dump({"sheets": book.sheetnames, "cells": cells, "formats": formats, "widths": widths,
           "columnWidths": column_widths, "title": book.properties.title}, sys.stdout,
          ensure_ascii=False)
