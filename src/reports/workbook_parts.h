#pragma once

#include <QString>

// Reads a workbook file back and tells whether every XML part in it is whole. libxlsxwriter
// writes each part to a temporary file before packing it and does not check those writes: a
// file size limit or a full disk cuts a part short, and the package of what was written is
// still a valid zip file. A part is whole when it ends with the closing tag of its root element.
// False with the reason in words when a part is cut or the file cannot be read as a zip file.
bool workbookPartsWhole(const QString &path, QString *reason);
