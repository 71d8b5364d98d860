#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Where the history is: "sqlite:PATH" (the file is created when missing) or a PostgreSQL URI
// "postgresql://[user[:password]@][host][:port][/db][?k=v...]" in libpq's form; parts left out
// come from libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE, PGPASSWORD, ~/.pgpass).
struct HistoryUrl {
    enum class Backend { Sqlite, Postgresql };
    Backend backend = Backend::Sqlite;
    QString sqlitePath; // Sqlite
    QString connection; // Postgresql: the URI as given, for libpq
    // Postgresql: the URI's parts as libpq's connection keywords ("host", "port", "user",
    // "password", "dbname", then the query's keys as given), percent-decoded, in that order.
    QList<std::pair<QString, QString>> libpqParameters;
    // The URL for people: the password, if any, replaced by "***". The only form that may be
    // shown or logged.
    QString displayText;
    // The URL with the password left out: the form a settings file keeps (the password then
    // comes from PGPASSWORD or ~/.pgpass).
    QString withoutPassword;

    // nullopt and a message in words for a text that is neither form.
    static std::optional<HistoryUrl> parse(const QString &text, QString *error);
};
