#pragma once

#include "decode/archive_kind.h"
#include "history/history_backend.h"

#include <array>

// The version of the schema this program writes; kept in the table history_schema.
// Version 2 keys an analyser on its identifier's bytes and type code (version 1 on the
// identifier's text, which different bytes may share).
constexpr int HistorySchemaVersion = 2;

// Record kinds as the records table keeps them.
constexpr int EventKind = 1;
constexpr int MeasurementKind = 2;

constexpr std::array<ArchiveKind, 2> ArchiveKinds{ArchiveKind::Events, ArchiveKind::Measurements};

inline int kindCode(ArchiveKind kind) {
    return kind == ArchiveKind::Events ? EventKind : MeasurementKind;
}

// Creates every table and index of the schema and writes its version.
bool createSchema(HistoryBackend &backend, QString *error);
// Creates the schema's table or index of this name, as the schema declares it (migrations).
bool createSchemaObject(HistoryBackend &backend, const QString &name, QString *error);
// Whether every table and index of the schema is in the database; false naming those missing.
bool checkSchemaComplete(HistoryBackend &backend, QString *error);
